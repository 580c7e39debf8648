/*
 * JSP and JSPX webshells. Metadata as in php.yar (type names start with JSP).
 */

private rule zv_jsp_request_input
{
    strings:
        $p = /request\s*\.\s*(getParameter|getParameterValues|getParameterMap|getHeader|getReader|getInputStream|getQueryString)\s*\(/
    condition:
        $p
}

rule zv_jsp_cmd_shell
{
    meta:
        type = "JSPCmdShell"
        advice = "执行外部提交的系统命令的JSP木马，请立即删除该文件并排查入侵途径"
        level = "confirmed"
        score = 88
    strings:
        // the request's input handed straight to the command (a page that
        // runs a fixed command and reads parameters elsewhere is left to the
        // analysis, which follows the input)
        $rt = /\.\s*exec\s*\(\s*(new\s+String\s*\[\s*\]\s*\{[^}]{0,160})?request\s*\.\s*(getParameter|getHeader|getQueryString)\s*\(/
        $pb = /new\s+(java\.lang\.)?ProcessBuilder\s*\(\s*(new\s+String\s*\[\s*\]\s*\{[^}]{0,160})?request\s*\.\s*(getParameter|getHeader|getQueryString)\s*\(/
        $pi = /ProcessImpl|UNIXProcess|forkAndExec/
        $el = /\$\{[^}\n]{0,80}(Runtime|ProcessBuilder)[^}\n]{0,160}\bparam(\.|\s*\[)/
    condition:
        any of ($rt, $pb) or (zv_jsp_request_input and $pi) or $el
}

rule zv_jsp_class_loader
{
    meta:
        type = "JSPClassLoader"
        advice = "接收字节码并在内存中加载执行的JSP后门（冰蝎、哥斯拉一类），请立即删除该文件"
        level = "confirmed"
        score = 92
    strings:
        $define = /defineClass\s*\(|"defineClass"/
        $loader1 = /extends\s+ClassLoader/
        $loader2 = /getClassLoader\s*\(\s*\)/
        $loader3 = "java.lang.ClassLoader"
        $loader4 = "URLClassLoader"
        $in1 = /request\s*\.\s*(getReader|getInputStream|getParameter)\s*\(/
        $in2 = /Cipher\s*\.\s*getInstance\s*\(/
        $in3 = /(decodeBuffer|getDecoder\s*\(\s*\)\s*\.\s*decode|Base64\s*\.\s*decode)/
        $in4 = /session\s*\.\s*(putValue|setAttribute)\s*\(/
    condition:
        $define and any of ($loader*) and any of ($in*)
}

rule zv_jsp_reflection_exec
{
    meta:
        type = "JSPReflectionExec"
        advice = "通过反射调用命令执行的JSP木马，请立即删除该文件"
        level = "confirmed"
        score = 85
    strings:
        $a = /Class\s*\.\s*forName\s*\(\s*"java\.lang\.(Runtime|ProcessBuilder)"/
        $b = /getMethod\s*\(\s*"(exec|start|getRuntime)"/
        $c = /\.invoke\s*\(/
    condition:
        zv_jsp_request_input and ($a or $b) and $c
}

rule zv_jsp_script_engine
{
    meta:
        type = "JSPScriptEngine"
        advice = "用脚本引擎执行外部提交代码的JSP后门，请立即删除该文件"
        level = "confirmed"
        score = 85
    strings:
        $mgr = "ScriptEngineManager"
        $eval = /\.\s*eval\s*\(\s*request\s*\.\s*getParameter/
        $eval2 = /getEngineByName\s*\([^)]{0,40}\)\s*\.\s*eval\s*\(/
    condition:
        $mgr and ($eval or ($eval2 and zv_jsp_request_input))
}

rule zv_jsp_family_spy
{
    meta:
        type = "JSPSpy"
        advice = "JspSpy系列网页木马，请立即删除该文件并排查入侵途径"
        level = "confirmed"
        score = 95
    strings:
        $a = "JspSpy" nocase
        $b = "jspspy" nocase
    condition:
        any of them and zv_jsp_request_input
}

rule zv_jsp_file_manager
{
    meta:
        type = "JSPFileManager"
        advice = "可浏览修改服务器文件的JSP管理木马，请人工核查后删除"
        level = "suspicious"
        score = 50
    strings:
        $page = /<%@?|<jsp:/
        $file = /new\s+(java\.io\.)?File\s*\(\s*request\s*\.\s*getParameter/
        $list = /\.\s*listFiles\s*\(/
        $w1 = /new\s+(java\.io\.)?FileOutputStream\s*\(/
        $w2 = /\.\s*delete\s*\(\s*\)/
        $w3 = /\.\s*renameTo\s*\(/
    condition:
        $page and $file and $list and any of ($w*)
}

rule zv_jsp_upload_writer
{
    meta:
        type = "JSPUploadBackdoor"
        advice = "把外部提交内容写成服务器文件的JSP后门，请立即删除该文件"
        level = "confirmed"
        score = 75
    strings:
        $out = /new\s+(java\.io\.)?(FileOutputStream|FileWriter|PrintWriter)\s*\(\s*(new\s+(java\.io\.)?File\s*\(\s*)?(application\s*\.\s*getRealPath\s*\(\s*)?request\s*\.\s*getParameter/
        $content = /\.\s*write\s*\(\s*(new\s+\w+\s*\(\s*\)\s*\.\s*decodeBuffer\s*\(\s*)?request\s*\.\s*getParameter/
    condition:
        $out and $content
}

// An upload kept under the name its sender gave, in the application's root:
// the sender can put a page there and open it.
rule zv_jsp_upload_root
{
    meta:
        type = "JSPUploader"
        advice = "把上传文件按原名保存到网站根目录的页面，可被用来上传木马，请人工核查"
        level = "suspicious"
        score = 45
    strings:
        $root = /new\s+(java\.io\.)?File\s*\(\s*(application|getServletContext\s*\(\s*\)|request\s*\.\s*getServletContext\s*\(\s*\))\s*\.\s*getRealPath\s*\(\s*"(\/|\.\/?)?"\s*\)\s*(,|\+\s*("\/"\s*\+\s*)?)\s*\w{1,40}\s*\.\s*(getName|getSubmittedFileName)\s*\(\s*\)/
        $write = /\.\s*write\s*\(\s*\w{1,40}\s*\)/
    condition:
        $root and $write
}

rule zv_jsp_unicode_escaped
{
    meta:
        type = "JSPUnicodeObfuscated"
        advice = "用Unicode转义隐藏代码的JSP页面，常见于木马，请人工核查"
        level = "suspicious"
        score = 40
    strings:
        $page = /<%|<jsp:/
        // plain ASCII written as escapes: text in other scripts is no sign
        $u = /(\\u+00[2-7][0-9a-fA-F]){6}/
    condition:
        $page and $u and filesize < 500KB
}

rule zv_jsp_deserialization
{
    meta:
        type = "JSPDeserialization"
        advice = "直接反序列化外部提交数据的JSP页面，可被用来执行任意代码，请人工核查"
        level = "suspicious"
        score = 45
    strings:
        $a = /new\s+(java\.io\.)?ObjectInputStream\s*\(\s*request\s*\.\s*getInputStream\s*\(\s*\)\s*\)\s*\.\s*readObject/
    condition:
        $a
}

rule zv_jsp_reverse_shell
{
    meta:
        type = "JSPReverseShell"
        advice = "主动连接外部主机并交出命令行的JSP反弹木马，请立即删除该文件并排查入侵途径"
        level = "confirmed"
        score = 90
    strings:
        $page = /<%|<jsp:/
        $devtcp = /(exec|ProcessBuilder)\s*\(\s*(new\s+String\s*\[\s*\]\s*\{[^}]{0,200})?"[^"\n]{0,160}\/dev\/(tcp|udp)\//
        $sock = /new\s+(java\.net\.)?Socket\s*\(/
        $shell = /"(\/bin\/(ba|z|da|k)?sh|cmd(\.exe)?)"/ nocase
        $rt = /getRuntime\s*\(\s*\)\s*\.\s*exec\s*\(|\.\s*exec\s*\(/
        $pb = /new\s+(java\.lang\.)?ProcessBuilder\s*\(/
        $in = /getInputStream\s*\(\s*\)/
        $out = /getOutputStream\s*\(\s*\)/
    condition:
        $page and ($devtcp or ($sock and $shell and ($rt or $pb) and $in and $out))
}

rule zv_jsp_database_dump
{
    meta:
        type = "JSPDatabaseDump"
        advice = "遍历整个数据库并导出到文件的JSP脱库脚本，请立即删除该文件并检查数据泄露"
        level = "confirmed"
        score = 70
    strings:
        $page = /<%|<jsp:/
        $conn = /DriverManager\s*\.\s*getConnection\s*\(/
        $enum = /getTables\s*\(\s*null|\b(all|user|dba)_tab(les|_columns|_comments)\b|information_schema\s*\.\s*(tables|columns)|\bsysobjects\b|"show\s+tables/ nocase
        $dump = /"\s*select\s[^"\n]{0,40}\sfrom\s*"\s*\+/ nocase
        $insert = /"\s*insert\s+into\s*"\s*\+/ nocase
        $file = /new\s+(java\.io\.)?(FileOutputStream|FileWriter|PrintWriter|RandomAccessFile)\s*\(/
    condition:
        $page and $conn and $enum and ($dump or $insert) and $file
}

rule zv_jsp_database_browse
{
    meta:
        type = "JSPDatabaseDump"
        advice = "遍历并读取整个数据库的JSP脱库脚本，请人工核查后删除"
        level = "suspicious"
        score = 50
    strings:
        $page = /<%|<jsp:/
        $conn = /DriverManager\s*\.\s*getConnection\s*\(/
        $enum = /getTables\s*\(\s*null|\b(all|user|dba)_tab(les|_columns|_comments)\b|information_schema\s*\.\s*(tables|columns)|\bsysobjects\b|"show\s+tables/ nocase
        $dump = /"\s*select\s[^"\n]{0,40}\sfrom\s*"\s*\+/ nocase
    condition:
        $page and $conn and $enum and $dump
}

rule zv_jsp_el_reflection
{
    meta:
        type = "JSPExpressionInjection"
        advice = "在表达式里加载类或脚本引擎并执行外部提交内容的JSP后门，请立即删除该文件"
        level = "confirmed"
        score = 86
    strings:
        $el = /[$#]\{[^}\n]{0,300}(forName|ScriptEngineManager|getEngineByName|getMethod|defineClass|getRuntime)[^}\n]{0,300}\b(param|paramValues|header|headerValues|cookie)(\.|\s*\[)/
    condition:
        $el
}

rule zv_jsp_memory_shell
{
    meta:
        type = "JSPMemoryShell"
        advice = "在运行中的容器里注册恶意过滤器、监听器或Servlet的JSP内存马注入页，请立即删除该文件并重启服务"
        level = "confirmed"
        score = 92
    strings:
        $page = /<%|<jsp:/
        $ctx1 = "StandardContext"
        $ctx2 = "ApplicationContext"
        $ctx3 = "ApplicationFilterConfig"
        $ctx4 = "StandardPipeline"
        $ctx5 = "StandardHost"
        $ctx6 = "RequestMappingHandlerMapping"
        $ctx7 = "ServerContainer"
        $reg1 = /\.\s*(addFilterDef|addFilterMapBefore|addFilterMap)\s*\(/
        $reg2 = /\.\s*(addServletMappingDecoded|addServletMapping)\s*\(/
        $reg3 = /\.\s*(addValve|addApplicationEventListener)\s*\(/
        $reg4 = /\.\s*(registerMapping|addEndpoint)\s*\(/
        $reflect = /getDeclaredField\s*\(\s*"(context|filterConfigs|_context|standardContext)"/
        $run1 = /\.\s*exec\s*\(/
        $run2 = /defineClass/
        $run3 = /new\s+(java\.lang\.)?ProcessBuilder\s*\(/
    condition:
        $page and any of ($ctx*) and any of ($reg*) and ($reflect or any of ($run*))
}

rule zv_jsp_embedded_class
{
    meta:
        type = "JSPClassLoader"
        advice = "内嵌Java字节码并在内存中加载执行的JSP后门，请立即删除该文件"
        level = "confirmed"
        score = 88
    strings:
        $page = /<%|<jsp:/
        // a class file (CAFEBABE) or a gzip stream, Base64 coded
        $class = /"(yv66vg|H4sI)[A-Za-z0-9+\/]{200}/
        $define = /defineClass|defineAnonymousClass|defineHiddenClass/
    condition:
        $page and $class and $define
}

// java.beans.XMLDecoder does not only read data: the XML names classes and
// methods and it calls them (<object class="java.lang.ProcessBuilder">...),
// so request XML handed to it runs whatever the sender wrote.
rule zv_jsp_xml_decoder
{
    meta:
        type = "JSPXMLDecoder"
        advice = "用XMLDecoder解析外部提交的XML，可直接调用任意方法执行命令的JSP后门，请立即删除该文件"
        level = "confirmed"
        score = 86
    strings:
        $direct = /new\s+(java\s*\.\s*beans\s*\.\s*)?XMLDecoder\s*\(\s*[^;\r\n]{0,120}request\s*\.\s*(getInputStream|getParameter|getReader|getHeader|getPart)\s*\(/
        $via_var = /new\s+(java\s*\.\s*beans\s*\.\s*)?XMLDecoder\s*\(\s*\w{1,30}\s*[,\)]/
        $body_var = /\b\w{1,30}\s*=\s*request\s*\.\s*getInputStream\s*\(\s*\)\s*;/
        $read = /\.\s*readObject\s*\(\s*\)/
    condition:
        $read and ($direct or ($via_var and $body_var))
}
