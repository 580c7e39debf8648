/*
 * ASP and ASP.NET webshells. Metadata as in php.yar (type names start with ASP).
 */

private rule zv_asp_page
{
    strings:
        $a = "<%"
        $b = /runat\s*=\s*["']?server/ nocase
    condition:
        any of them
}

private rule zv_asp_request_input
{
    strings:
        $a = /\bRequest\s*(\.\s*(Form|QueryString|Item|Cookies|Params|ServerVariables))?\s*[\(\[]/ nocase
        $b = /Request\s*\.\s*(BinaryRead|InputStream|Files)/ nocase
    condition:
        any of them
}

rule zv_asp_eval_request
{
    meta:
        type = "ASPEvalBackdoor"
        advice = "一句话后门，会执行外部提交的任意脚本，请立即删除该文件并排查入侵途径"
        level = "confirmed"
        score = 90
    strings:
        $vbs = /\b(eval|execute|executeglobal)\s*[\( ]\s*\(?\s*(\w{1,20}\s*\(\s*)?request\s*(\.\s*(form|querystring|item|cookies))?\s*[\(\[]/ nocase
        $jscript_eval = /JScriptEvaluate\s*\(\s*(\w{1,20}\s*\(\s*)?Request/ nocase
        $jscript = /\beval\s*\(\s*Request\s*(\.\s*(Item|Form|QueryString|Params))?\s*\[/ nocase
        $unsafe = /eval\s*\([^;\n]{1,120},\s*"unsafe"\s*\)/ nocase
    condition:
        zv_asp_page and ($vbs or $jscript or $jscript_eval or ($unsafe and zv_asp_request_input))
}

rule zv_asp_chr_execute
{
    meta:
        type = "ASPObfuscated"
        advice = "用字符拼接隐藏代码并执行的ASP后门，请立即删除该文件"
        level = "confirmed"
        score = 70
    strings:
        $chr = /chrw?\s*\(\s*\d{2,3}\s*\)\s*&\s*chrw?\s*\(\s*\d{2,3}\s*\)\s*&\s*chrw?\s*\(\s*\d{2,3}\s*\)\s*&\s*chrw?\s*\(\s*\d{2,3}\s*\)/ nocase
        $exec = /\b(execute|executeglobal|eval)\s*[\( ]/ nocase
    condition:
        $chr and $exec and zv_asp_request_input
}

rule zv_asp_encoded_script
{
    meta:
        type = "ASPEncodedScript"
        advice = "使用脚本编码器加密的ASP页面，常用于隐藏木马，请人工核查"
        level = "suspicious"
        score = 40
    strings:
        $enc = /language\s*=\s*"?(VBScript|JScript)\.Encode/ nocase
        $mark = "#@~^"
    condition:
        $enc and $mark
}

rule zv_asp_cmd_shell
{
    meta:
        type = "ASPCmdShell"
        advice = "执行外部提交的系统命令的ASP木马，请立即删除该文件并排查入侵途径"
        level = "confirmed"
        score = 88
    strings:
        $shell = /CreateObject\s*\(\s*"(WScript\.Shell|Shell\.Application|WScript\.Network)"/ nocase
        $run = /\.\s*(exec|run|ShellExecute)\s*[\( ]/ nocase
    condition:
        $shell and $run and zv_asp_request_input
}

rule zv_aspx_process_shell
{
    meta:
        type = "ASPXProcessShell"
        advice = "启动外部提交命令的ASPX木马，请立即删除该文件并排查入侵途径"
        level = "confirmed"
        score = 88
    strings:
        $p1 = /ProcessStartInfo\s*\(/
        $p2 = /Process\s*\.\s*Start\s*\(/
        $p3 = /\.\s*StartInfo\s*\.\s*FileName/
        $cmd1 = /\bcmd\.exe\b/ nocase // not cmd.ExecuteReader(), not appcmd.exe
        $cmd2 = "/bin/sh"
        $cmd3 = /"\/c\s*"/ nocase
        $cmd4 = "powershell" nocase
        $direct = /(FileName|Arguments)\s*=\s*Request\s*(\.\s*(Form|QueryString|Item|Params))?\s*[\[\(]/ nocase
    condition:
        any of ($p*) and zv_asp_request_input and (any of ($cmd*) or $direct)
}

rule zv_aspx_reflection_loader
{
    meta:
        type = "ASPXReflectionLoader"
        advice = "接收程序集并在内存中加载执行的ASPX后门（冰蝎、哥斯拉一类），请立即删除该文件"
        level = "confirmed"
        score = 92
    strings:
        $load = /Assembly\s*\.\s*Load\s*\(/
        $in1 = /Request\s*\.\s*(BinaryRead|InputStream|Form|Params|Item)/ nocase
        $in2 = "FromBase64String"
        $in3 = "TransformFinalBlock"
        $in4 = /Session\s*\[\s*"\w+"\s*\]\s*=/
        $create = /CreateInstance\s*\(|\.\s*Invoke\s*\(|\.\s*Equals\s*\(/
    condition:
        $load and $create and 2 of ($in*)
}

rule zv_asp_file_manager
{
    meta:
        type = "ASPFileManager"
        advice = "可浏览修改服务器文件的ASP管理木马，请人工核查后删除"
        level = "suspicious"
        score = 50
    strings:
        $fso = /Scripting\.FileSystemObject|System\.IO\.(File|Directory)/ nocase
        $w1 = /\.\s*(CreateTextFile|DeleteFile|DeleteFolder|CopyFile|MoveFile|WriteAllText|WriteAllBytes)\s*\(/ nocase
        $w2 = /\.\s*(GetFolder|GetFiles|GetDirectories)\s*\(/ nocase
        $path = /(CreateTextFile|DeleteFile|WriteAllText|WriteAllBytes|OpenTextFile)\s*\(\s*(Server\s*\.\s*MapPath\s*\(\s*)?Request/ nocase
    condition:
        $fso and zv_asp_request_input and ($path or ($w1 and $w2 and filesize < 200KB))
}

rule zv_asp_upload_stream
{
    meta:
        type = "ASPUploadBackdoor"
        advice = "把外部提交内容直接保存为服务器文件的ASP后门，请立即删除该文件"
        level = "confirmed"
        score = 75
    strings:
        $stream = "ADODB.Stream" nocase
        $save = /\.\s*SaveToFile\s*[\( ]\s*(Server\s*\.\s*MapPath\s*\(\s*)?Request/ nocase
        $save_as = /\.\s*SaveAs\s*\(\s*(Server\s*\.\s*MapPath\s*\(\s*)?Request\s*(\.\s*(Form|QueryString|Item|Params))?\s*[\[\(]/ nocase
    condition:
        ($stream and $save) or $save_as
}

rule zv_aspx_compiler
{
    meta:
        type = "ASPXCompilerBackdoor"
        advice = "把外部提交的源码现场编译执行的ASPX后门，请立即删除该文件"
        level = "confirmed"
        score = 85
    strings:
        $provider = /(CSharpCodeProvider|VBCodeProvider|CodeDomProvider)/
        $compile = /CompileAssemblyFrom(Source|Dom|File)\s*\(/
    condition:
        $provider and $compile and zv_asp_request_input
}

rule zv_aspx_family_spy
{
    meta:
        type = "ASPXSpy"
        advice = "ASPXSpy系列网页木马，请立即删除该文件并排查入侵途径"
        level = "confirmed"
        score = 95
    strings:
        $a = "aspxspy" nocase
    condition:
        $a and zv_asp_request_input
}

rule zv_asp_tiny_execute
{
    meta:
        type = "ASPEvalBackdoor"
        advice = "极小的页面把外部提交的内容交给Execute或Eval执行，一句话后门，请立即删除该文件"
        level = "confirmed"
        score = 84
    strings:
        $in = /\b\w{1,20}\s*=\s*(\w{1,20}\s*\(\s*)?Request\s*(\.\s*(Form|QueryString|Item|Cookies))?\s*[\(\[]/ nocase
        $run = /\b(execute|executeglobal|eval)\s*[\( ]\s*\(?\s*\w{1,20}\s*\)?\s*(%>|\r|\n|:|$)/ nocase
    condition:
        filesize < 1KB and zv_asp_page and $in and $run
}

rule zv_asp_script_control
{
    meta:
        type = "ASPEvalBackdoor"
        advice = "借脚本控件执行外部提交代码的ASP后门，请立即删除该文件"
        level = "confirmed"
        score = 86
    strings:
        $control = "ScriptControl" nocase
        $run = /\.\s*(ExecuteStatement|Eval|AddCode|Run)\s*[\( ]\s*\(?\s*(\w{1,20}\s*\(\s*)?Request/ nocase
    condition:
        $control and $run
}

rule zv_asp_xslt_script
{
    meta:
        type = "ASPXsltScript"
        advice = "借XSLT脚本块执行系统命令或外部代码的后门，请立即删除该文件"
        level = "confirmed"
        score = 82
    strings:
        $ns = "urn:schemas-microsoft-com:xslt" nocase
        $block = "msxsl:script" nocase
        $shell = /ActiveXObject\s*\(\s*["']{1,2}wscript\.shell/ nocase
        $eval = /\beval\s*\([^;]{1,200},\s*["']{1,2}unsafe["']{1,2}\s*\)/ nocase
        $process = /Process\s*\.\s*Start\s*\(/
    condition:
        $ns and $block and ($shell or $eval or $process)
}

rule zv_asp_include_image
{
    meta:
        type = "ASPForeignInclude"
        advice = "把图片或压缩包当作脚本包含执行的ASP页面，请立即删除该文件并检查被包含的文件"
        level = "confirmed"
        score = 72
    strings:
        $inc = /<!--\s*#include\s+(file|virtual)\s*=\s*"[^"\r\n]{1,200}\.(jpe?g|gif|png|bmp|ico|rar|zip|7z)"/ nocase
    condition:
        $inc
}

rule zv_asp_include_data
{
    meta:
        type = "ASPForeignInclude"
        advice = "只包含一个非脚本文件的极小ASP页面，常用来执行藏在文本文件里的木马，请人工核查"
        level = "suspicious"
        score = 50
    strings:
        $inc = /<!--\s*#include\s+(file|virtual)\s*=\s*"[^"\r\n]{1,200}\.(txt|log|dat|db|mdb|doc|xls)"/ nocase
    condition:
        filesize < 1KB and $inc
}

rule zv_aspx_raw_sniffer
{
    meta:
        type = "ASPXSniffer"
        advice = "在服务器上开启原始套接字嗅探网络数据的ASPX木马，请立即删除该文件"
        level = "confirmed"
        score = 80
    strings:
        $raw = /SocketType\s*\.\s*Raw/
        $all = /IOControlCode\s*\.\s*ReceiveAll|SIO_RCVALL|0x98000001/
    condition:
        zv_asp_page and $raw and $all
}

rule zv_asp_script_dropper
{
    meta:
        type = "ASPScriptDropper"
        advice = "在网站目录写出脚本页面的后门投放器，请立即删除该文件和它写出的页面"
        level = "confirmed"
        score = 78
    strings:
        $open = /(StreamWriter|CreateText|CreateTextFile|AppendText|WriteAllText)\s*\(\s*(context\s*\.\s*)?Server\s*\.\s*MapPath\s*\(\s*"[^"\r\n]{1,80}\.(aspx?|asa|cer|cdx|ashx|asmx)"/ nocase
        $request = /\.\s*Write(Line)?\s*[\( ]\s*Request\s*(\.\s*(Item|Form|QueryString|Params))?\s*[\[\(]/ nocase
        $include = /\.\s*Write(Line)?\s*\(\s*"<!--\s*#include\s+(file|virtual)\s*=/ nocase
    condition:
        $open and ($request or $include)
}

rule zv_aspx_upload_beside
{
    meta:
        type = "ASPXUploader"
        advice = "把上传文件按原名保存到页面所在目录的页面，可被用来上传木马，请人工核查"
        level = "suspicious"
        score = 45
    strings:
        $here = /Request\s*\.\s*PhysicalPath/
        // the site's root or the page's own folder, not a folder of uploads
        $root = /MapPath\s*\(\s*"(~?\/|\.\/?)?"\s*\)\s*\+\s*(Path\s*\.\s*GetFileName\s*\(\s*)?\w{1,40}\s*\.\s*(PostedFile\s*\.\s*)?FileName\b/
        $name = /GetFileName\s*\(\s*\w{1,40}\s*\.\s*FileName\s*\)/
        $save = /new\s+FileStream\s*\(|\.\s*SaveAs\s*\(/
    condition:
        (($here and $name) or $root) and $save
}

// The shell objects reached by class id instead of name: GetObject("new:
// <clsid>") or an <object> tag with classid, then told to run something
// the request gave.
rule zv_asp_cmd_shell_clsid
{
    meta:
        type = "ASPCmdShell"
        advice = "用类标识符创建命令对象并执行外部提交命令的ASP木马，请立即删除该文件并排查入侵途径"
        level = "confirmed"
        score = 88
    strings:
        // WScript.Shell, Shell.Application, ShellWindows, ShellBrowserWindow, MMC20.Application
        $clsid = /(new:|clsid:)\s*\{?\s*(72C24DD5-D70A-438B-8A42-98424B88AFB8|13709620-C279-11CE-A49E-444553540000|9BA05972-F6A8-11CF-A442-00A0C90A8F39|C08AFD90-F2A1-11D1-8455-00A0C91F3880|49B2791A-B1AE-4C90-9B8E-E860BA07F889)/ nocase
        $progid = /<object\b[^>]{0,200}\bprogid\s*=\s*["']?(WScript\.Shell|Shell\.Application)\b/ nocase
        $run = /\.\s*(exec|run|ShellExecute|ExecuteShellCommand)\s*[\( ]/ nocase
    condition:
        ($clsid or $progid) and $run and zv_asp_request_input
}

// JScript's Function constructor compiles a string like eval does: new
// Function(Request(...)), or the constructor kept under another name first.
rule zv_asp_jscript_function_ctor
{
    meta:
        type = "ASPEvalBackdoor"
        advice = "用JScript的Function构造器把外部提交内容编译成函数执行的一句话后门，请立即删除该文件"
        level = "confirmed"
        score = 88
    strings:
        $direct = /\b(new\s+)?Function\s*\(\s*([^()\r\n]{0,60},\s*)?(String\s*\(\s*)?Request\s*(\.\s*(Form|QueryString|Item|Params|Cookies))?\s*[\(\[]/
        $ctor = /\.\s*constructor\s*\(\s*(String\s*\(\s*)?Request\s*(\.\s*(Form|QueryString|Item|Params|Cookies))?\s*[\(\[]/
        $alias = /\b\w{1,20}\s*=\s*(Function|\(\s*function\s*\(\s*\)\s*\{\s*\}\s*\)\s*\.\s*constructor|Function\s*\.\s*prototype\s*\.\s*constructor)\s*[;\r\n]/
        $new_req = /\bnew\s+\w{1,20}\s*\(\s*(String\s*\(\s*)?Request\s*(\.\s*(Form|QueryString|Item|Params|Cookies))?\s*[\(\[]/
    condition:
        zv_asp_page and ($direct or $ctor or ($alias and $new_req))
}

// A routine whose body executes its argument, reached through GetRef and
// called with the request: Execute behind a function pointer.
rule zv_asp_getref_execute
{
    meta:
        type = "ASPEvalBackdoor"
        advice = "借GetRef间接调用执行函数运行外部提交代码的一句话后门，请立即删除该文件"
        level = "confirmed"
        score = 84
    strings:
        $getref = /\bGetRef\s*\(/ nocase
        $routine = /\b(Function|Sub)\s+\w{1,40}\s*\(\s*(ByVal\s+|ByRef\s+)?\w{1,20}\s*\)\s*[\r\n:]+\s*(Execute|ExecuteGlobal|Eval)\s*[\( ]\s*\(?\s*\w{1,20}\s*\)?\s*[\r\n:]/ nocase
        $call = /[\r\n:]\s*(Call\s+)?\w{1,20}\s*\(?\s*Request\s*(\.\s*(Form|QueryString|Item|Cookies))?\s*[\(\[]/ nocase
    condition:
        zv_asp_page and $getref and $routine and $call
}

// A file opened where the request says (or under the site root by a bare
// name) and filled with the request's body.
rule zv_aspx_request_file_write
{
    meta:
        type = "ASPUploadBackdoor"
        advice = "把外部提交内容保存到外部指定文件的ASPX后门，请立即删除该文件"
        level = "confirmed"
        score = 80
    strings:
        $open_req = /(File\s*\.\s*(Create|OpenWrite|Open)|new\s+(System\s*\.\s*IO\s*\.\s*)?(FileStream|StreamWriter))\s*\(\s*[^;\r\n]{0,100}\bRequest\s*(\.\s*(Form|QueryString|Params|Item|Headers))?\s*[\[\(]/
        $open_root = /(File\s*\.\s*(Create|OpenWrite|Open)|new\s+(System\s*\.\s*IO\s*\.\s*)?(FileStream|StreamWriter))\s*\(\s*(\w+\s*\.\s*)?Server\s*\.\s*MapPath\s*\(\s*"(~|~\/|\/|\.|\.\/)"\s*\)\s*\+\s*\w{1,30}\s*[,\)]/
        $body1 = /Request\s*\.\s*InputStream\s*\.\s*(CopyTo|CopyToAsync|Read)\s*\(/
        $body2 = /Request\s*\.\s*BinaryRead\s*\(/
        $body3 = /\.\s*Write(Line)?\s*\(\s*(Convert\s*\.\s*FromBase64String\s*\(\s*)?(\w+\s*\.\s*)?Request\s*(\.\s*(Form|QueryString|Params|Item))?\s*[\[\(]/
    condition:
        ($open_req or $open_root) and any of ($body*)
}

// Binary and view-state formatters build any object the data names, and a
// crafted object graph runs code while it is read: request data handed to
// them is a backdoor, not a feature. (Pages that keep their own view state
// read it back in LoadPageStateFromPersistenceMedium.)
rule zv_aspx_deserialize_request
{
    meta:
        type = "ASPXDeserializeBackdoor"
        advice = "把外部提交的数据交给可构造任意对象的反序列化器的ASPX后门，可借构造的对象执行任意代码，请立即删除该文件"
        level = "confirmed"
        score = 85
    strings:
        $fmt = /\b(BinaryFormatter|LosFormatter|ObjectStateFormatter|SoapFormatter|NetDataContractSerializer)\b/
        $de = /\.\s*(Deserialize|ReadObject)\s*\(\s*[^;\r\n]{0,120}\bRequest\s*(\.\s*(Form|QueryString|Params|Item|Cookies|Headers|InputStream|Files|BinaryRead))?\s*[\[\(\.]/
        // the request's bytes put in a stream first, then that stream deserialised
        $stream = /new\s+(System\s*\.\s*IO\s*\.\s*)?MemoryStream\s*\(\s*(System\s*\.\s*)?Convert\s*\.\s*FromBase64String\s*\(\s*(\w+\s*\.\s*)?Request\s*(\.\s*(Form|QueryString|Params|Item|Cookies|Headers))?\s*\[/
        $de_any = /\.\s*Deserialize\s*\(\s*\w+\s*\)/
        $persist = "LoadPageStateFromPersistenceMedium"
    condition:
        $fmt and ($de or ($stream and $de_any)) and not $persist
}

// XslCompiledTransform with script blocks switched on and the stylesheet
// taken from the request: msxsl:script runs any C# the sender writes.
rule zv_aspx_xslt_request
{
    meta:
        type = "ASPXsltScript"
        advice = "加载外部提交的XSLT样式表并允许其中脚本执行的ASPX后门，请立即删除该文件"
        level = "confirmed"
        score = 84
    strings:
        $xct = "XslCompiledTransform"
        $script1 = /new\s+(System\s*\.\s*Xml\s*\.\s*Xsl\s*\.\s*)?XsltSettings\s*\(\s*\w+\s*,\s*true\s*\)/
        $script2 = /EnableScript\s*=\s*true/
        $script3 = /XsltSettings\s*\.\s*TrustedXslt/
        $load = /\.\s*Load\s*\([^;\r\n]{0,160}\bRequest\s*(\.\s*(Form|QueryString|Params|Item|InputStream|Files))?\s*[\[\(\.]/
    condition:
        $xct and any of ($script*) and $load
}

// System.Diagnostics.Process built by reflection from pieces of its name and
// started through GetMethod("Start") or InvokeMember, fed from the request.
rule zv_aspx_reflection_process
{
    meta:
        type = "ASPXProcessShell"
        advice = "通过反射创建并启动进程执行外部提交命令的ASPX木马，请立即删除该文件并排查入侵途径"
        level = "confirmed"
        score = 88
    strings:
        $pieces = /GetType\s*\(\s*"[\w.]{1,40}"\s*\+\s*"/
        $named = /GetType\s*\(\s*"System\s*\.\s*Diagnostics\s*\.\s*Process[",]/
        $start1 = /GetMethod\s*\(\s*"Start"/
        $start2 = /InvokeMember\s*\(\s*"Start"/
        // the type's name decoded at run time
        $decoded = /GetType\s*\(\s*[^;]{0,40}\b(FromBase64String|GetString)\b|Type\s*\.\s*GetType\s*\(\s*\w+\s*[,)+]/
        $invoke = /\.\s*Invoke\s*\(/
    condition:
        (($pieces or $named) and ($start1 or $start2) and zv_asp_request_input) or
        ($decoded and $start1 and $invoke and zv_asp_request_input and filesize < 20KB)
}

// XAML read from the request: an ObjectDataProvider in it starts any process.
rule zv_aspx_xaml_request
{
    meta:
        type = "ASPXProcessShell"
        advice = "解析外部提交的XAML，可借其中对象启动任意进程的ASPX后门，请立即删除该文件"
        level = "confirmed"
        score = 84
    strings:
        $xaml = /XamlReader\s*\.\s*(Parse|Load)\s*\(\s*[^;\r\n]{0,80}\bRequest\s*(\.\s*(Form|QueryString|Params|Item|Cookies|Headers|InputStream))?\s*[\[\(\.]/
    condition:
        $xaml
}

// Code kept on another server: the page downloads it and runs it.
rule zv_asp_remote_loader
{
    meta:
        type = "ASPRemoteLoader"
        advice = "从远程服务器下载代码后执行的加载器后门，请立即删除该文件"
        level = "confirmed"
        score = 84
    strings:
        $http = /(Msxml2|Microsoft)\s*\.\s*(Server)?XMLHTTP|WinHttp\s*\.\s*WinHttpRequest/ nocase
        $run = /\b(Execute|ExecuteGlobal|Eval)\s*\(?\s*\w{1,40}\s*\.\s*responseText\b/ nocase
    condition:
        $http and $run
}

rule zv_aspx_remote_loader
{
    meta:
        type = "ASPXRemoteLoader"
        advice = "从远程服务器下载程序集后在内存中加载执行的ASPX后门，请立即删除该文件"
        level = "confirmed"
        score = 86
    strings:
        $fetch = /\.\s*(DownloadData|DownloadDataTaskAsync|GetByteArrayAsync)\s*\(/
        $load = /\bAssembly\s*\.\s*Load\s*\(\s*\w{1,40}\s*\)/
    condition:
        $fetch and $load and filesize < 100KB
}
