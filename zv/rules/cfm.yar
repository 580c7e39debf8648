/*
 * ColdFusion webshells. Metadata as in php.yar; type names start with CFM.
 * Request values followed over cfset to a sink are the ColdFusion analyser's
 * work; these rules catch what shows on the surface.
 */

private rule zv_cfm_page
{
    strings:
        $tag = /<cf(set|if|output|script|param|query|file|execute|directory|include)\b/ nocase
    condition:
        $tag
}

rule zv_cfm_execute_request
{
    meta:
        type = "CFMCmdShell"
        advice = "用cfexecute执行网页提交的系统命令的ColdFusion木马，请立即删除该文件"
        level = "confirmed"
        score = 90
    strings:
        $name = /<cfexecute\b[^>]{0,300}\bname\s*=\s*["']?[^"'>]{0,40}#\s*(form|url|cookie)\s*[.\[]/ nocase
        // the request's words as arguments count only for a shell: a fixed tool given a year is a report
        $args = /<cfexecute\b[^>]{0,300}\barguments\s*=\s*["']?[^"'>]{0,40}#\s*(form|url|cookie)\s*[.\[]/ nocase
        $shell = /<cfexecute\b[^>]{0,300}\bname\s*=\s*["'][^"'>]{0,60}\b(cmd(\.exe)?|\/bin\/(ba|z|k|c)?sh|bash|powershell(\.exe)?)["']/ nocase
        $script = /\bcfexecute\s*\([^)]{0,200}\b(name|arguments)\s*=\s*(form|url)\s*[.\[]/ nocase
    condition:
        $name or ($args and $shell) or $script
}

rule zv_cfm_java_runtime
{
    meta:
        type = "CFMCmdShell"
        advice = "通过Java运行时执行系统命令的ColdFusion木马，请立即删除该文件"
        level = "confirmed"
        score = 88
    strings:
        $rt = /createObject\s*\(\s*["']java["']\s*,\s*["']java\.lang\.(Runtime|ProcessBuilder)["']/ nocase
        $exec = /\.(exec|start)\s*\(/ nocase
        $get = /getRuntime\s*\(\s*\)/ nocase
    condition:
        $rt and $exec and ($get or $rt)
}

rule zv_cfm_eval_request
{
    meta:
        type = "CFMEvalBackdoor"
        advice = "用evaluate执行网页提交代码的ColdFusion后门，请立即删除该文件"
        level = "confirmed"
        score = 90
    strings:
        $eval = /\b(evaluate|precisionEvaluate|iif)\s*\(\s*["']?#?\s*(form|url|cookie)\s*[.\[]/ nocase
    condition:
        zv_cfm_page and $eval
}

rule zv_cfm_sql_request
{
    meta:
        type = "CFMSqlShell"
        advice = "执行网页提交的任意SQL语句的ColdFusion数据库木马，请立即删除该文件"
        level = "confirmed"
        score = 80
    strings:
        $ds = /<cfquery\b[^>]{0,200}\bdatasource\s*=\s*["']#\s*(form|url)\s*[.\[]/ nocase
        $body = /<cfquery\b[^>]{0,200}>\s*#\s*(form|url)\s*[.\[][^#<]{1,60}#\s*<\/cfquery>/ nocase
    condition:
        $ds or $body
}

rule zv_cfm_upload_request
{
    meta:
        type = "CFMUploadBackdoor"
        advice = "把文件上传或写入到网页指定位置的ColdFusion后门，请立即删除该文件"
        level = "confirmed"
        score = 82
    strings:
        $upload = /<cffile\b[^>]{0,300}\baction\s*=\s*["']?upload[^>]{0,300}\bdestination\s*=\s*["'][^"'>]{0,60}#\s*(form|url)\s*[.\[]/ nocase
        $upload2 = /<cffile\b[^>]{0,300}\bdestination\s*=\s*["'][^"'>]{0,60}#\s*(form|url)\s*[.\[][^>]{0,300}\baction\s*=\s*["']?upload/ nocase
        $write = /<cffile\b[^>]{0,300}\baction\s*=\s*["']?write[^>]{0,300}\bfile\s*=\s*["'][^"'>]{0,60}#\s*(form|url)\s*[.\[]/ nocase
        $output = /<cffile\b[^>]{0,300}\boutput\s*=\s*["']#\s*(form|url)\s*[.\[]/ nocase
    condition:
        $upload or $upload2 or ($write and $output)
}

// An upload kept under the sender's name in the page's own folder, with no
// list of accepted types: the sender can put a page there and open it.
rule zv_cfm_upload_here
{
    meta:
        type = "CFMUploader"
        advice = "把上传文件按原名保存到页面所在目录的页面，可被用来上传木马，请人工核查"
        level = "suspicious"
        score = 45
    strings:
        $here = /<cffile\b[^>]{0,300}\baction\s*=\s*["']?upload\b[^>]{0,300}\bdestination\s*=\s*["']#\s*(expandPath\s*\(\s*["']\.?\/?["']\s*\)|getDirectoryFromPath\s*\(\s*getCurrentTemplatePath\s*\(\s*\)\s*\))\s*#["'][^>]{0,300}>/ nocase
        $here2 = /<cffile\b[^>]{0,300}\bdestination\s*=\s*["']#\s*(expandPath\s*\(\s*["']\.?\/?["']\s*\)|getDirectoryFromPath\s*\(\s*getCurrentTemplatePath\s*\(\s*\)\s*\))\s*#["'][^>]{0,300}\baction\s*=\s*["']?upload\b[^>]{0,300}>/ nocase
        $accept = /<cffile\b[^>]{0,600}\baccept\s*=/ nocase
    condition:
        ($here or $here2) and not $accept
}

rule zv_cfm_file_manager
{
    meta:
        type = "CFMFileManager"
        advice = "可浏览删除改名服务器文件的ColdFusion文件管理木马，请立即删除该文件"
        level = "confirmed"
        score = 75
    strings:
        $dir = /<cfdirectory\b[^>]{0,300}\bdirectory\s*=\s*["'][^"'>]{0,40}#\s*(form|url)\s*[.\[]/ nocase
        $op = /<cffile\b[^>]{0,300}\baction\s*=\s*["']?(delete|rename|move|copy|read)\b[^>]{0,300}#\s*(form|url)\s*[.\[]/ nocase
    condition:
        $dir and $op
}

// A component method anyone can call over HTTP (access="remote") that writes
// or uploads a file whose whole path and content the caller passes in.
// A remotely callable component method that evaluates what its caller sends.
rule zv_cfm_remote_evaluate
{
    meta:
        type = "CFMEvalBackdoor"
        advice = "可被远程调用、把调用者提交的内容当作代码执行的ColdFusion组件后门，请立即删除该文件"
        level = "confirmed"
        score = 86
    strings:
        $remote_tag = /<cffunction\b[^>]{0,300}\baccess\s*=\s*["']?remote\b/ nocase
        $remote_script = /\bremote\s+(\w+\s+)?function\s+\w+\s*\(/ nocase
        $eval = /\b(evaluate|precisionEvaluate)\s*\(\s*[^;>]{0,80}\barguments\s*[.\[]/ nocase
    condition:
        any of ($remote*) and $eval
}

// A page fetched from another server, written out and included, or evaluated:
// the code lives elsewhere and this file only runs it.
rule zv_cfm_remote_loader
{
    meta:
        type = "CFMRemoteLoader"
        advice = "从远程服务器下载代码后执行的ColdFusion加载器后门，请立即删除该文件"
        level = "confirmed"
        score = 84
    strings:
        $http = /<cfhttp\b[^>]{0,300}\bresult\s*=\s*["']?(\w{1,40})/ nocase
        // written as a page (.cfm, .cfc), in either order of the attributes
        $write = /<cffile\b[^>]{0,300}\bfile\s*=\s*["'][^"'>]{0,120}\.cf[mc]["'][^>]{0,300}\boutput\s*=\s*["']#\s*\w{1,40}\s*\.\s*fileContent\s*#/ nocase
        $write2 = /<cffile\b[^>]{0,300}\boutput\s*=\s*["']#\s*\w{1,40}\s*\.\s*fileContent\s*#[^>]{0,300}\bfile\s*=\s*["'][^"'>]{0,120}\.cf[mc]["']/ nocase
        $include = /<cfinclude\b/ nocase
        $eval = /\bevaluate\s*\(\s*\w{1,40}\s*\.\s*fileContent\b/ nocase
    condition:
        $http and ((($write or $write2) and $include) or $eval)
}

rule zv_cfm_remote_file_write
{
    meta:
        type = "CFMUploadBackdoor"
        advice = "可被远程调用、按调用者给的路径和内容写文件的ColdFusion组件后门，请立即删除该文件"
        level = "confirmed"
        score = 82
    strings:
        $remote_tag = /<cffunction\b[^>]{0,300}\baccess\s*=\s*["']?remote\b/ nocase
        $remote_script = /\bremote\s+(\w+\s+)?function\s+\w+\s*\(/ nocase
        $file_arg = /<cffile\b[^>]{0,300}\b(file|destination)\s*=\s*["']#\s*(expandPath\s*\(\s*)?arguments\s*[.\[]\s*["']?\w+["']?\s*\]?\s*\)?\s*#["']/ nocase
        $write = /<cffile\b[^>]{0,300}\baction\s*=\s*["']?(write|upload)\b/ nocase
        $output_arg = /<cffile\b[^>]{0,400}\b(output\s*=\s*["']#[^"'>#]{0,40}\barguments\s*[.\[]|action\s*=\s*["']?upload\b)/ nocase
        $script_write = /\bfileWrite\s*\(\s*(expandPath\s*\(\s*)?arguments\s*[.\[]\s*["']?\w+["']?\s*\]?\s*\)?\s*,\s*[^;]{0,60}\barguments\s*[.\[]/ nocase
    condition:
        ($remote_tag and $file_arg and $write and $output_arg) or ($remote_script and $script_write)
}

// cfhttp fetching the address the request gives, the answer written to a
// file the request names: a dropper for further scripts.
rule zv_cfm_remote_dropper
{
    meta:
        type = "CFMRemoteDropper"
        advice = "下载外部指定地址的文件并保存到外部指定位置的ColdFusion投放器，请立即删除该文件"
        level = "confirmed"
        score = 84
    strings:
        $http = /<cfhttp\b[^>]{0,300}\burl\s*=\s*["']#\s*(url|form)\s*[.\[]/ nocase
        $http_script = /\bcfhttp\s*\(\s*[^)]{0,200}\burl\s*=\s*(url|form)\s*[.\[]/ nocase
        $save = /<cfhttp\b[^>]{0,400}\bfile\s*=\s*["']#\s*(url|form)\s*[.\[]/ nocase
        $written = /<cffile\b[^>]{0,300}\boutput\s*=\s*["']#\s*\w{1,30}\s*\.\s*fileContent\b/ nocase
        $name1 = /<cffile\b[^>]{0,300}\bfile\s*=\s*"[^">]{0,80}#\s*(url|form)\s*[.\[]/ nocase
        $name2 = /<cffile\b[^>]{0,300}\bfile\s*=\s*'[^'>]{0,80}#\s*(url|form)\s*[.\[]/ nocase
    condition:
        ($http or $http_script) and ($save or ($written and any of ($name*)))
}
