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
        $cmd1 = /cmd\.exe\b/ nocase // not cmd.ExecuteReader()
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
        $name = /GetFileName\s*\(\s*\w{1,40}\s*\.\s*FileName\s*\)/
        $save = /new\s+FileStream\s*\(|\.\s*SaveAs\s*\(/
    condition:
        $here and $name and $save
}
