/*
 * PHP webshells and backdoors. Written for the zv engine; every rule carries
 *   type   the type name shown to the user (starts with PHP, no blank, no dash)
 *   advice what to do, in Chinese (no dash)
 *   level  "confirmed" (a backdoor for sure) or "suspicious"
 *   score  strength among the rules that match one file
 */

private rule zv_php_request_input
{
    strings:
        $get = "$_GET" nocase
        $post = "$_POST" nocase
        $req = "$_REQUEST" nocase
        $cookie = "$_COOKIE" nocase
        $server = /\$_SERVER\s*\[\s*['"]HTTP_/
        $input = "php://input"
        $raw = "HTTP_RAW_POST_DATA"
        $glob = /\$GLOBALS\s*\[\s*['"]_(GET|POST|REQUEST|COOKIE)['"]/
        $long = /\$HTTP_(GET|POST|COOKIE|POST_FILES)_VARS\b/
        $env = /getenv\s*\(\s*['"]HTTP_/
    condition:
        any of them
}

private rule zv_php_exec_function
{
    strings:
        $a = /\b(system|passthru|shell_exec|exec|popen|proc_open|pcntl_exec)\s*\(/ nocase
    condition:
        any of them
}

rule zv_php_eval_request
{
    meta:
        type = "PHPEvalBackdoor"
        advice = "一句话后门，会执行外部提交的任意代码，请立即删除该文件并排查入侵途径"
        level = "confirmed"
        score = 90
    strings:
        $direct = /\b(eval|assert)\s*\(\s*@?\s*(\(\s*)?((stripslashes|trim|base64_decode|gzinflate|gzuncompress|str_rot13|urldecode|rawurldecode|hex2bin|strrev|html_entity_decode|gzdecode|reset|end|current|implode)\s*\(\s*)*@?\$_(GET|POST|REQUEST|COOKIE|SERVER)\s*[\[{)]/ nocase
        $glued = /\b(eval|assert)\s*\(\s*['"][^'"\n]{0,10}['"]\s*\.\s*@?\$_(GET|POST|REQUEST|COOKIE)/ nocase
        $globals = /\b(eval|assert)\s*\(\s*@?\$GLOBALS\s*\[\s*['"]_(GET|POST|REQUEST|COOKIE)['"]/ nocase
        $input = /\b(eval|assert)\s*\(\s*@?file_get_contents\s*\(\s*['"]php:\/\/input/ nocase
        $session = /\b(eval|assert)\s*\(\s*@?\$_SESSION\s*\[/ nocase
        $remote = /\b(eval|assert)\s*\(\s*(['"][^'"\n]{0,10}['"]\s*\.\s*)?@?(file_get_contents|curl_exec|stream_get_contents)\s*\(\s*(['"](https?|ftp):\/\/|\$_(GET|POST|REQUEST|COOKIE))/ nocase
        $headers = /\b(eval|assert)\s*\(\s*@?(getallheaders|apache_request_headers)\s*\(\s*\)\s*\[/ nocase
        $braced = /\b(eval|assert)\s*\(\s*@?\$\{\s*['"]_(GET|POST|REQUEST|COOKIE)['"]\s*\}/ nocase
        $glued_name = /\$\{\s*['"]_['"]\s*\.\s*['"](P|PO|POS|POST|G|GE|GET|R|RE|REQ|REQUEST|C|CO|COOKIE)['"]/
    condition:
        any of them
}

rule zv_php_variable_function
{
    meta:
        type = "PHPVariableFunction"
        advice = "把外部提交的内容当作函数名调用的后门，请立即删除该文件"
        level = "confirmed"
        score = 85
    strings:
        $call = /\$_(GET|POST|REQUEST|COOKIE)\s*\[[^\]\n]{1,40}\]\s*\(/
        $callbrace = /\$_(GET|POST|REQUEST|COOKIE)\s*\{[^}\n]{1,40}\}\s*\(/
        $glob = /\$GLOBALS\s*\[\s*['"]_(GET|POST|REQUEST|COOKIE)['"]\s*\]\s*\[[^\]\n]{1,40}\]\s*\(/
    condition:
        any of them
}

rule zv_php_callback_request
{
    meta:
        type = "PHPCallbackBackdoor"
        advice = "借回调函数执行外部提交代码的后门，请立即删除该文件"
        level = "confirmed"
        score = 85
    strings:
        $name_from_request = /\b(call_user_func(_array)?|array_map|register_shutdown_function|register_tick_function|forward_static_call(_array)?|ob_start)\s*\(\s*@?\$_(GET|POST|REQUEST|COOKIE)/ nocase
        $second_from_request = /\b(array_filter|array_walk(_recursive)?|usort|uasort|uksort|array_reduce|iterator_apply)\s*\([^,;()]{1,80},\s*@?\$_(GET|POST|REQUEST|COOKIE)/ nocase
        $evil_callback = /\b(call_user_func(_array)?|array_map|array_filter|array_walk(_recursive)?|usort|uasort|uksort|array_reduce|register_shutdown_function|preg_replace_callback|iterator_apply|ob_start)\s*\([^;]{0,80}['"](assert|eval|system|passthru|shell_exec|exec|create_function|popen|proc_open)['"]/ nocase
        $reflect = /new\s+ReflectionFunction\s*\(\s*@?\$_(GET|POST|REQUEST|COOKIE)/ nocase
        $filter = /FILTER_CALLBACK[^;]{0,80}['"](assert|eval|system|passthru|shell_exec|exec|create_function)['"]/ nocase
    condition:
        $name_from_request or $second_from_request or $reflect or
        (($evil_callback or $filter) and zv_php_request_input)
}

rule zv_php_create_function
{
    meta:
        type = "PHPCreateFunction"
        advice = "用create_function执行外部提交代码的后门，请立即删除该文件"
        level = "confirmed"
        score = 85
    strings:
        $a = /create_function\s*\([^;]{0,120}\$_(GET|POST|REQUEST|COOKIE)/ nocase
    condition:
        $a
}

rule zv_php_preg_replace_e
{
    meta:
        type = "PHPPregReplaceExec"
        advice = "利用preg_replace的e修饰符执行代码的后门，请立即删除该文件"
        level = "confirmed"
        score = 80
    strings:
        $e = /preg_replace\s*\(\s*['"][^'"\n]{1,200}[\/#~|!@%][imsxuADSUXJ]{0,6}e[imsxuADSUXJ]{0,6}['"]\s*,/
        // the match formatted by a named function: Text::upper('\\1'), strtoupper("$1")
        $format = /preg_replace\s*\(\s*['"][^'"\n]{1,200}[\/#~|!@%][imsxuADSUXJ]{0,6}e[imsxuADSUXJ]{0,6}['"]\s*,\s*['"][\w:]{2,60}\s*\(\s*\\?['"]?(\\{1,2}\d|\$\d)/
        $pattern_from_request = /preg_replace\s*\(\s*@?\$_(GET|POST|REQUEST|COOKIE)/ nocase
        $mb = /mb_ereg_replace\s*\([^;]{1,200},\s*['"][a-z]{0,5}e[a-z]{0,5}['"]\s*\)/
    condition:
        $pattern_from_request or ((#e > #format or $mb) and zv_php_request_input)
}

rule zv_php_preg_replace_e_plain
{
    meta:
        type = "PHPPregReplaceExec"
        advice = "使用已废弃的preg_replace代码执行修饰符，常见于隐藏后门，请人工核查"
        level = "suspicious"
        score = 40
    strings:
        $e = /preg_replace\s*\(\s*['"][^'"\n]{1,200}[\/#~|!@%][imsxuADSUXJ]{0,6}e[imsxuADSUXJ]{0,6}['"]\s*,\s*['"$]/
        // the match formatted by a named function: Text::upper('\\1'), strtoupper("$1")
        $format = /preg_replace\s*\(\s*['"][^'"\n]{1,200}[\/#~|!@%][imsxuADSUXJ]{0,6}e[imsxuADSUXJ]{0,6}['"]\s*,\s*['"][\w:]{2,60}\s*\(\s*\\?['"]?(\\{1,2}\d|\$\d)/
    condition:
        #e > #format and filesize < 200KB
}

rule zv_php_encoded_eval
{
    meta:
        type = "PHPEncodedPayload"
        advice = "执行经过编码隐藏的代码，典型的加密后门，请立即删除该文件"
        level = "confirmed"
        score = 75
    strings:
        $chain = /\b(eval|assert)\s*\(\s*@?\s*(\(\s*)?(['"][^'"\n]{0,10}['"]\s*\.\s*)?(gzinflate|gzuncompress|gzdecode|base64_decode|str_rot13|strrev|convert_uudecode|hex2bin|rawurldecode|urldecode)\s*\(/ nocase
        $data_include = /\b(include|require)(_once)?\s*\(?\s*['"]data:(\/\/)?text\/plain;base64,/ nocase
        $create = /create_function\s*\([^;]{0,40}(gzinflate|gzuncompress|base64_decode|str_rot13)\s*\(/ nocase
        $pe = /preg_replace\s*\(\s*['"][^'"\n]{1,40}e['"]\s*,\s*['"]?\s*(eval|assert)?\s*\(?\s*(gzinflate|base64_decode|str_rot13)/ nocase
        $varfunc_literal = /\b(eval|assert)\s*\(\s*@?\$\w{1,30}\s*\(\s*['"][A-Za-z0-9+\/=]{40}/ nocase
    condition:
        any of them
}

rule zv_php_hidden_function_names
{
    meta:
        type = "PHPObfuscatedName"
        advice = "用编码拼出危险函数名的混淆后门，请立即删除该文件"
        level = "confirmed"
        score = 70
    strings:
        $rot = /str_rot13\s*\(\s*['"](riny|nffreg|onfr64_qrpbqr|tmvasyngr|tmhapbzcerff|flfgrz|cnffgueh|furyy_rkrp|perngr_shapgvba|cert_ercynpr|pnyy_hfre_shap)['"]/ nocase
        $b64 = /base64_decode\s*\(\s*['"](ZXZhbA|YXNzZXJ0|c3lzdGVt|cGFzc3RocnU|c2hlbGxfZXhlYw|YmFzZTY0X2RlY29kZQ|Z3ppbmZsYXRl|Y3JlYXRlX2Z1bmN0aW9u|cHJlZ19yZXBsYWNl|Y2FsbF91c2VyX2Z1bmM)/
        $rev = /strrev\s*\(\s*['"](tressa|lave|metsys|urhtssap|cexe_llehs|edoced_46esab|etalfnizg|noitcnuf_etaerc)['"]/ nocase
        $hex_eval = "\\x65\\x76\\x61\\x6c" nocase
        $hex_assert = "\\x61\\x73\\x73\\x65\\x72\\x74" nocase
        $hex_b64 = "\\x62\\x61\\x73\\x65\\x36\\x34" nocase
        $hex_system = "\\x73\\x79\\x73\\x74\\x65\\x6d" nocase
        $hex_create = "\\x63\\x72\\x65\\x61\\x74\\x65\\x5f\\x66" nocase
        $hex_gz = "\\x67\\x7a\\x69\\x6e\\x66\\x6c" nocase
        $oct_eval = "\\145\\166\\141\\154"
        $oct_assert = "\\141\\163\\163\\145\\162\\164"
        $oct_b64 = "\\142\\141\\163\\145\\66\\64"
        $chr_assert = /chr\s*\(\s*97\s*\)\s*\.\s*chr\s*\(\s*115\s*\)\s*\.\s*chr\s*\(\s*115\s*\)/ nocase
        $chr_eval = /chr\s*\(\s*101\s*\)\s*\.\s*chr\s*\(\s*118\s*\)\s*\.\s*chr\s*\(\s*97\s*\)/ nocase
    condition:
        any of them
}

rule zv_php_glued_superglobal
{
    meta:
        type = "PHPObfuscatedName"
        advice = "用字符串拼接隐藏外部输入变量名，疑为混淆后门，请人工核查"
        level = "suspicious"
        score = 44
    strings:
        $a = /\$\{\s*['"]_[A-Z]{0,6}['"]\s*\./
    condition:
        $a
}

rule zv_php_chr_chain
{
    meta:
        type = "PHPObfuscatedName"
        advice = "用chr拼接隐藏字符串并接收外部输入，疑为混淆后门，请人工核查"
        level = "suspicious"
        score = 45
    strings:
        // codes of letters, digits and '_' only: a name spelt out, not a file signature
        $chr = /chr\s*\(\s*(4[89]|5[0-7]|6[5-9]|[78]\d|90|95|9[7-9]|1[01]\d|12[0-2])\s*\)\s*\.\s*chr\s*\(\s*(4[89]|5[0-7]|6[5-9]|[78]\d|90|95|9[7-9]|1[01]\d|12[0-2])\s*\)\s*\.\s*chr\s*\(\s*(4[89]|5[0-7]|6[5-9]|[78]\d|90|95|9[7-9]|1[01]\d|12[0-2])\s*\)\s*\.\s*chr\s*\(\s*(4[89]|5[0-7]|6[5-9]|[78]\d|90|95|9[7-9]|1[01]\d|12[0-2])\s*\)/ nocase
    condition:
        $chr and zv_php_request_input and filesize < 100KB
}

rule zv_php_packed_blob
{
    meta:
        type = "PHPEncodedPayload"
        advice = "文件内含大段编码数据并动态执行，典型的加密后门，请立即删除该文件"
        level = "confirmed"
        score = 70
    strings:
        $blob = /(base64_decode|gzinflate|gzuncompress|str_rot13|hex2bin)\s*\(\s*['"][A-Za-z0-9+\/=\r\n\\]{300}/
        $exec = /\b(eval|assert|create_function)\s*\(/ nocase
        $varcall = /\$\w{1,30}\s*\(\s*@?(base64_decode|gzinflate|gzuncompress|str_rot13)\s*\(/
    condition:
        $blob and ($exec or $varcall)
}

rule zv_php_packed_blob_plain
{
    meta:
        type = "PHPEncodedPayload"
        advice = "文件内含大段压缩编码数据，可能隐藏恶意代码，请人工核查"
        level = "suspicious"
        score = 35
    strings:
        $blob = /(gzinflate|gzuncompress|gzdecode|str_rot13)\s*\(\s*(base64_decode\s*\(\s*)?['"][A-Za-z0-9+\/=\r\n\\]{300}/
    condition:
        $blob
}

rule zv_php_command_shell
{
    meta:
        type = "PHPCommandShell"
        advice = "执行外部提交的系统命令的后门，请立即删除该文件并排查入侵途径"
        level = "confirmed"
        score = 88
    strings:
        $direct = /\b(system|passthru|shell_exec|exec|popen|proc_open|pcntl_exec)\s*\(\s*@?\s*(\(\s*)?((stripslashes|trim|base64_decode|urldecode|rawurldecode|escapeshellcmd|str_rot13|hex2bin)\s*\(\s*)*\$_(GET|POST|REQUEST|COOKIE|SERVER)\s*[\[{]/ nocase
        $backtick = /(=|\becho|\bprint|\(|\.)\s*`[^`\n]{0,30}\$_(GET|POST|REQUEST|COOKIE)\s*\[/
        $param = /\$_(GET|POST|REQUEST|COOKIE)\s*\[\s*['"]?(cmd|command|exec|execute|shell|sh|c)['"]?\s*\]/ nocase
        $exec_var = /\b(system|passthru|shell_exec|exec|popen|proc_open)\s*\(\s*@?\s*\$\w+\s*[^\w\s-]/ nocase
        $tick_echo = "echo `$"
        $tick_print = "print `$"
        $tick_assign = /=\s?`\$\w{1,20}`/
    condition:
        $direct or $backtick or ($param and ($exec_var or any of ($tick_*)) and filesize < 500KB)
}

rule zv_php_reverse_shell
{
    meta:
        type = "PHPReverseShell"
        advice = "反弹连接的远程控制后门，请立即删除该文件并检查服务器外连"
        level = "confirmed"
        score = 85
    strings:
        $sock1 = /fsockopen\s*\(/
        $sock2 = /socket_create\s*\(/
        $sock3 = /stream_socket_client\s*\(/
        $sh1 = "/bin/sh"
        $sh2 = "/bin/bash"
        $sh3 = "cmd.exe"
    condition:
        any of ($sock*) and any of ($sh*) and zv_php_exec_function and filesize < 200KB
}

private rule zv_php_family_marker_exec
{
    condition:
        zv_php_exec_function or zv_php_request_input
}

rule zv_php_family_c99
{
    meta:
        type = "PHPC99Shell"
        advice = "c99系列网页木马，请立即删除该文件并排查入侵途径"
        level = "confirmed"
        score = 95
    strings:
        $a = "c99shell" nocase
        $b = "c99sh_" nocase
        $c = "c999sh" nocase
    condition:
        any of them and zv_php_family_marker_exec
}

rule zv_php_family_r57
{
    meta:
        type = "PHPR57Shell"
        advice = "r57系列网页木马，请立即删除该文件并排查入侵途径"
        level = "confirmed"
        score = 95
    strings:
        $a = "r57shell" nocase
        $b = "r57 shell" nocase
    condition:
        any of them and zv_php_family_marker_exec
}

rule zv_php_family_wso
{
    meta:
        type = "PHPWSOShell"
        advice = "WSO系列网页木马，请立即删除该文件并排查入侵途径"
        level = "confirmed"
        score = 95
    strings:
        $a = "FilesMan"
        $b = "wso_version" nocase
        $c = /WSO\s+[0-9]\.[0-9]/
        $d = "wsoEx(" nocase
    condition:
        any of them and zv_php_family_marker_exec
}

rule zv_php_family_b374k
{
    meta:
        type = "PHPB374kShell"
        advice = "b374k系列网页木马，请立即删除该文件并排查入侵途径"
        level = "confirmed"
        score = 95
    strings:
        $a = "b374k" nocase
    condition:
        $a and zv_php_family_marker_exec
}

rule zv_php_family_spy
{
    meta:
        type = "PHPSpy"
        advice = "PhpSpy系列网页木马，请立即删除该文件并排查入侵途径"
        level = "confirmed"
        score = 95
    strings:
        $a = "phpspy" nocase
        $b = "Security Angel Team" nocase
    condition:
        any of them and zv_php_family_marker_exec
}

rule zv_php_file_manager
{
    meta:
        type = "PHPFileManager"
        advice = "网页文件管理或命令执行木马，可浏览上传删除服务器文件，请立即删除该文件"
        level = "confirmed"
        score = 89
    strings:
        $f1 = /php_uname\s*\(|uname -a/
        $f2 = "posix_getpwuid" nocase
        $f3 = "disk_free_space" nocase
        $f4 = "safe_mode" nocase
        $f5 = "disable_functions" nocase
        $f6 = "/etc/passwd"
        $f7 = "move_uploaded_file" nocase
        $f8 = "fileperms" nocase
        $f9 = /getcwd\s*\(\s*\)/
        $f10 = /back\s*connect|bind\s*port|backdoor/ nocase
        $f11 = "posix_getgrgid" nocase
        $f12 = /\b(chmod|touch|unlink|rmdir|rename)\s*\(\s*\$_(GET|POST|REQUEST)/ nocase
        $f13 = /scandir\s*\(|opendir\s*\(/
        $exec_var = /\b(system|passthru|shell_exec|exec|popen|proc_open)\s*\(\s*@?\s*\$\w+/ nocase
    condition:
        zv_php_request_input and $exec_var and 5 of ($f*) and filesize < 2MB and
        // an application that merely checks its host has none of these
        any of ($f1, $f7, $f8, $f9, $f10, $f12)
}

rule zv_php_upload_backdoor
{
    meta:
        type = "PHPUploadBackdoor"
        advice = "不做任何检查的文件上传后门，可上传任意木马，请立即删除该文件"
        level = "confirmed"
        score = 70
    strings:
        $move = /(move_uploaded_file|copy)\s*\(\s*\$(_FILES|HTTP_POST_FILES)\s*\[[^\]\n]{1,30}\]\s*\[\s*['"]tmp_name['"]\s*\](\s*\[[^\]\n]{1,12}\])?\s*,\s*[^;]{0,80}\$(_FILES|_POST|_GET|_REQUEST|HTTP_POST_FILES|HTTP_POST_VARS)/ nocase
        $as_script = /move_uploaded_file\s*\([^,;]{1,80},\s*['"][^'"\n$]{0,60}\.(php[0-9]?|phtml|pht|jsp|jspx|asp|aspx|asa|cer)['"]\s*\)/ nocase
        $put_both = /file_put_contents\s*\(\s*@?\$_(GET|POST|REQUEST|COOKIE)\s*\[[^;\n]{1,80}\$_(GET|POST|REQUEST|COOKIE)/ nocase
        $fopen_req = /fopen\s*\(\s*\{?\s*@?\$_(GET|POST|REQUEST|COOKIE)\s*\[[^\]\n]{1,40}\]\s*\}?\s*,\s*['"][wa]/ nocase
        $write_req = /(fwrite|fputs)\s*\(\s*fopen\s*\(\s*\$_(GET|POST|REQUEST|COOKIE)/ nocase
    condition:
        ($move and filesize < 10KB) or $put_both or $fopen_req or $write_req or $as_script
}

rule zv_php_upload_small
{
    meta:
        type = "PHPUploadBackdoor"
        advice = "极简的文件上传脚本，常被用来上传木马，请确认是否为网站自身功能"
        level = "suspicious"
        score = 30
    strings:
        $move = /move_uploaded_file\s*\(\s*\$_FILES/ nocase
        $check1 = "getimagesize" nocase
        $check2 = "pathinfo" nocase
        $check3 = "in_array" nocase
        $check4 = "mime" nocase
        $check5 = /extension|\bext\b/ nocase
    condition:
        $move and filesize < 3KB and none of ($check*)
}

rule zv_php_encrypted_loader
{
    meta:
        type = "PHPEncryptedLoader"
        advice = "接收加密载荷并在内存中执行的后门（冰蝎、哥斯拉一类），请立即删除该文件"
        level = "confirmed"
        score = 90
    strings:
        $in1 = "php://input"
        $in2 = /\$_POST\s*\[/
        $crypt1 = "openssl_decrypt" nocase
        $crypt2 = /\^\s*\$key\s*\[/
        $crypt3 = "mcrypt_decrypt" nocase
        $run1 = /\b(eval|assert)\s*\(\s*\$\w+/ nocase
        $run2 = /call_user_func\s*\(/
        $run3 = /new\s+\w{1,20}\s*\(\s*\)\s*;?\s*\$\w+\s*->/
        $sess = /\$_SESSION\s*\[\s*\$\w{1,30}\s*\]\s*=/
        $sess2 = /\$_SESSION\s*\[\s*['"]\w{1,30}['"]\s*\]\s*=\s*[^;]{0,40}(encode|decode|gzinflate|gzdecode|gzuncompress)/
    condition:
        filesize < 40KB and any of ($in*) and any of ($crypt*) and (any of ($run*) or any of ($sess*))
}

rule zv_php_variable_call_request
{
    meta:
        type = "PHPVariableFunction"
        advice = "以变量作函数名并传入外部提交内容，疑为一句话后门，请人工核查"
        level = "suspicious"
        score = 50
    strings:
        $a = /\$\w{1,20}\s*\(\s*@?(\$_(GET|POST|REQUEST|COOKIE)|\$\{\s*['"]_(GET|POST|REQUEST|COOKIE)['"]\s*\}|\$GLOBALS\s*\[\s*['"]_(GET|POST|REQUEST|COOKIE)['"]\s*\])\s*\[/
        $b = /\$\w{1,20}\s*=\s*['"](assert|eval|system|passthru|shell_exec|base64_decode|create_function|gzinflate)['"]\s*;/ nocase
    condition:
        ($a and filesize < 20KB) or ($b and zv_php_request_input and filesize < 50KB)
}

rule zv_php_eval_variable
{
    meta:
        type = "PHPSuspiciousEval"
        advice = "解码后动态执行外部提交的内容，疑为后门，请人工核查"
        level = "suspicious"
        score = 40
    strings:
        $eval = /\b(eval|assert)\s*\(\s*@?\s*\$\w+/ nocase
        $dec = /(base64_decode|gzinflate|gzuncompress|str_rot13|strrev|hex2bin)\s*\(/ nocase
    condition:
        $eval and $dec and zv_php_request_input and filesize < 20KB
}

rule zv_php_include_request
{
    meta:
        type = "PHPFileInclude"
        advice = "直接包含外部提交的文件路径，可执行任意上传的代码，请人工核查"
        level = "suspicious"
        score = 45
    strings:
        $a = /\b(include|require)(_once)?\s*\(?\s*@?\$_(GET|POST|REQUEST|COOKIE)\s*\[/ nocase
    condition:
        $a
}

rule zv_php_in_image
{
    meta:
        type = "PHPImageShell"
        advice = "伪装成图片的PHP木马，请立即删除该文件"
        level = "confirmed"
        score = 92
    strings:
        $php = /<\?(php|=)/ nocase
        $run = /\b(eval|assert|system|passthru|shell_exec|create_function)\s*\(/ nocase
        $req = /\$_(GET|POST|REQUEST|COOKIE)/ nocase
    condition:
        (uint32(0) == 0x38464947 or uint16(0) == 0xD8FF or uint32(0) == 0x474E5089 or uint16(0) == 0x4D42)
        and $php and $run and $req
}

rule zv_php_handler_override
{
    meta:
        type = "PHPHandlerOverride"
        advice = "把图片等文件交给PHP执行的配置，常配合图片木马使用，请立即删除相关配置"
        level = "confirmed"
        score = 60
    strings:
        $a = /(AddType|AddHandler)\s+application\/x-httpd-php[0-9]?\s+[^\n]{0,40}\.(jpg|jpeg|png|gif|txt|ico|bmp)\b/ nocase
        $b = /SetHandler\s+application\/x-httpd-php/ nocase
        $c = /auto_(prepend|append)_file\s*=\s*[^\n]{0,80}\.(jpg|jpeg|png|gif|txt|ico|bmp)/ nocase
    condition:
        $a or $c or ($b and filesize < 512)
}

rule zv_php_named_call
{
    meta:
        type = "PHPVariableFunction"
        advice = "把危险函数名存入变量再传入外部提交内容调用的后门，请立即删除该文件"
        level = "confirmed"
        score = 82
    strings:
        $name = /\$\w{1,20}\s*=\s*['"](assert|system|passthru|shell_exec|exec|popen|create_function|call_user_func)['"]\s*;/ nocase
        $call = /\$\w{1,20}\s*\(\s*@?(\(\s*\w+\s*\)\s*)?(\$_(GET|POST|REQUEST|COOKIE)|\$\{\s*['"]_(GET|POST|REQUEST|COOKIE)['"]\s*\}|\$GLOBALS\s*\[\s*['"]_(GET|POST|REQUEST|COOKIE)['"]\s*\])\s*\[/
    condition:
        $name and $call and filesize < 20KB
}

rule zv_php_tiny_eval
{
    meta:
        type = "PHPEvalBackdoor"
        advice = "极小的脚本把外部提交的内容交给eval等执行，一句话后门，请立即删除该文件"
        level = "confirmed"
        score = 84
    strings:
        $run = /\b(eval|assert)\s*\(\s*@?\s*(\(\s*\w+\s*\)\s*)?\$\w+/ nocase
        $in = /\$\w{1,20}\s*=\s*@?\s*(\(\s*\w+\s*\)\s*)?(\$_(GET|POST|REQUEST|COOKIE)\s*[\[{]|\$_SERVER\s*\[\s*['"]HTTP_)/ nocase
    condition:
        filesize < 600 and $in and $run
}

rule zv_php_eval_of_variable_call
{
    meta:
        type = "PHPSuspiciousEval"
        advice = "执行由变量函数解出的代码，常见于加密木马，请人工核查"
        level = "suspicious"
        score = 36
    strings:
        $a = /\b(eval|assert)\s*\(\s*@?\$\w{1,30}\s*\(\s*@?\$\w{1,30}\s*\)\s*\)/ nocase
    condition:
        $a and filesize < 500KB
}

rule zv_php_eval_file_contents
{
    meta:
        type = "PHPSuspiciousEval"
        advice = "把读到的文件内容直接当作代码执行，常见于远程加载木马，请人工核查"
        level = "suspicious"
        score = 37
    strings:
        // a template engine runs its compiled file named by an object property; that is not this
        // a fixed file of the system's own, eval(file_get_contents('/usr/share/...')), is not this
        $a = /\b(eval|assert)\s*\(\s*(['"][^'"\n]{0,10}['"]\s*\.\s*)?@?(file_get_contents|curl_exec|stream_get_contents|fread)\s*\(\s*(['"][^'"\/\n]|\$\w+\s*[),])/ nocase
    condition:
        $a
}

rule zv_php_eval_request_variable
{
    meta:
        type = "PHPSuspiciousEval"
        advice = "小型脚本动态执行变量内容且接收外部提交，疑为一句话后门，请人工核查"
        level = "suspicious"
        score = 38
    strings:
        $run = /\b(eval|assert)\s*\(\s*@?\s*\$\w+\s*\)/ nocase
        $in = /\$\w{1,20}\s*=\s*@?\s*(\w+\s*\(\s*)?\$_(GET|POST|REQUEST|COOKIE)\s*[\[{]/ nocase
    condition:
        filesize < 8KB and $in and $run
}

rule zv_php_extract_call
{
    meta:
        type = "PHPExtractBackdoor"
        advice = "用extract导入外部提交变量再动态调用的后门，请立即删除该文件"
        level = "confirmed"
        score = 78
    strings:
        $extract = /\b(extract|parse_str)\s*\(\s*@?\$_(GET|POST|REQUEST|COOKIE|SERVER)/ nocase
        $call = /@\$\w{1,12}\s*\(\s*\$\w{1,12}/
    condition:
        $extract and $call and filesize < 10KB
}

rule zv_php_obfuscated_vars
{
    meta:
        type = "PHPObfuscatedCode"
        advice = "用无意义变量名层层解码后执行的混淆木马，请立即删除该文件"
        level = "confirmed"
        score = 72
    strings:
        $oo_assign = /\$(OO|O0|0O|00)[O0]{2,}[O0_]*\s*=\s*(urldecode|base64_decode|\$(OO|O0|0O|00))/
        $oo_call = /\$(OO|O0|0O|00)[O0]{2,}[O0_]*\s*\(\s*\$(OO|O0|0O|00)/
        $ll_assign = /\$(ll|lI|Il|II|l1|I1)[Il1]{3,}\s*=\s*(urldecode|base64_decode|\$(ll|lI|Il|II|l1|I1))/
        $exec = /\b(eval|assert|create_function)\s*\(/ nocase
    condition:
        ($oo_assign or $ll_assign) and ($exec or $oo_call)
}

rule zv_php_function_bypass
{
    meta:
        type = "PHPFunctionBypass"
        advice = "绕过禁用函数执行系统命令的木马（LD_PRELOAD或FFI一类），请立即删除该文件"
        level = "confirmed"
        score = 80
    strings:
        $preload = /putenv\s*\(\s*['"]LD_PRELOAD=/ nocase
        $preload_env = /['"]LD_PRELOAD['"]\s*=>\s*['"$]/
        $trigger = /\b(mail|error_log|mb_send_mail|imap_mail)\s*\(/
        $ffi = /FFI\s*::\s*cdef\s*\(\s*['"][^'"]{0,80}\b(system|popen|execve?)\s*\(/
    condition:
        (($preload or $preload_env) and $trigger) or ($ffi and zv_php_request_input)
}

rule zv_php_known_shell_names
{
    meta:
        type = "PHPKnownShell"
        advice = "带有知名网页木马特征的文件，请立即删除该文件并排查入侵途径"
        level = "confirmed"
        score = 93
    strings:
        $a = "IndoXploit" nocase
        $b = "ALFA_DATA"
        $c = "alfacgiapi" nocase
        $d = "AnonymousFox" nocase
        $e = /<title>[^<]{0,30}(Mini\s*Shell|web\s*shell|webshell|Sh3ll|Backdoor)[^<]{0,30}<\/title>/ nocase
        $f = "Shell Uploaded" nocase
    condition:
        any of ($a, $b, $c, $d, $e, $f) and zv_php_exec_function and zv_php_request_input and filesize < 2MB
}

rule zv_php_tiny_command
{
    meta:
        type = "PHPCommandShell"
        advice = "极小的脚本把外部提交的内容当作系统命令执行，请立即删除该文件"
        level = "confirmed"
        score = 86
    strings:
        $in = /\$\w{1,20}\s*=\s*@?\s*(\w{1,20}\s*\(\s*)?(\$_(GET|POST|REQUEST|COOKIE)\s*[\[{]|\$_SERVER\s*\[\s*['"]HTTP_)/ nocase
        // the variable itself, not an entry of a table of fixed commands: exec($allowed[$action])
        $exec_var = /[^>\w](system|passthru|shell_exec|exec|popen|proc_open|pcntl_exec)\s*\(\s*@?\s*(\$\w+\s*[,).]|\$_(GET|POST|REQUEST|COOKIE|SERVER)\s*[\[{])/ nocase
        // a small page that escapes what it hands the shell is a tool, not a shell
        $escaped = /\bescapeshell(arg|cmd)\s*\(/ nocase
    condition:
        filesize < 2KB and $in and $exec_var and not $escaped
}

rule zv_php_script_writer
{
    meta:
        type = "PHPUploadBackdoor"
        advice = "把外部提交的内容写成可执行脚本的后门，请立即删除该文件"
        level = "confirmed"
        score = 72
    strings:
        $a = /(file_put_contents|fopen)\s*\(\s*['"][^'"\n]{1,80}\.(php[0-9]?|phtml|pht|jsp|jspx|asp|aspx|asa|cer)['"]\s*,\s*[^;\n]{0,40}\$_(GET|POST|REQUEST|COOKIE)/ nocase
    condition:
        $a
}

/*
 * Tools that need no command of their own: shell kits recognised by the set of
 * techniques they bundle, database clients, tunnels, scanners, flooders,
 * mailers and uploaders. Each rule wants the technique's working parts
 * together (input from the request and the call it drives), never one word.
 */

private rule zv_php_file_manager_parts
{
    strings:
        $req = /(\$_(GET|POST|REQUEST)|\$HTTP_(GET|POST)_VARS)\s*\[\s*['"](dir|path|file|folder|d|f|p|cwd|directory|fname|filename)['"]\s*\]/ nocase
        $ls = /\b(opendir|scandir|readdir)\s*\(/ nocase
        $rm = /\bunlink\s*\(/ nocase
        $rmdir = /\brmdir\s*\(/ nocase
        $up = /move_uploaded_file|\$HTTP_POST_FILES|\$_FILES\s*\[|\bcopy\s*\(\s*\$\w+\s*,\s*["']\$/ nocase
        $edit = /\bfopen\s*\([^;]{1,60},\s*['"][wa]b?\+?['"]/ nocase
        $put = /\b(fwrite|fputs|file_put_contents)\s*\(/ nocase
        $chmod = /\bchmod\s*\(/ nocase
        $down = /\b(readfile|fpassthru)\s*\(/ nocase
        $ren = /\brename\s*\(/ nocase
        $mkdir = /\bmkdir\s*\(/ nocase
        $perm = /\bfileperms\s*\(/ nocase
        // register_globals brought back by hand: every posted field becomes a variable
        $g_extract = /\bextract\s*\(\s*@?\$_(POST|GET|REQUEST)\b/ nocase
        $g_import = "import_request_variables" nocase
    condition:
        filesize < 500KB and ($req or any of ($g_*)) and $ls and $rm and $rmdir and $up and ($edit or $put) and
        3 of ($chmod, $down, $ren, $mkdir, $perm)
}

rule zv_php_hack_kit
{
    meta:
        type = "PHPWebshellKit"
        advice = "集命令执行、文件管理、提权探测等多种入侵功能于一体的网页木马，请立即删除该文件并排查入侵途径"
        level = "confirmed"
        score = 91
    strings:
        // what only an intruder's page asks of the host
        $s_uname = "uname -a"
        $s_passwd = "/etc/passwd"
        $s_cpu = "/proc/cpuinfo"
        $s_netstat = "netstat -an"
        $s_ps = /\bps -?aux/
        $s_suid = /-perm -0?[246]000/
        $s_find = /find \/ -(type|perm|name)/
        $s_777 = "chmod 777"
        $s_back = /back[ _-]?connect|connect[ _-]?back/ nocase
        $s_exploit = /\b(execl|execve)\s*\(\s*\\?["'](\/bin\/sh|_PATH_BSHELL)/
        $s_csrc = /fopen\s*\(\s*['"]\/tmp\/[^'"]{1,40}\.c['"]\s*,\s*['"]w/
        $s_bind = /bind[ _-]?port/ nocase
        $s_self = /unlink\s*\(\s*(__FILE__|\$_SERVER\s*\[\s*['"](SCRIPT_FILENAME|PHP_SELF)['"])/ nocase
        $s_selfword = /self[ _-]?(remove|delete|destruct|kill)/ nocase
        $s_bypass = /ini_(restore|set)\s*\(\s*['"](safe_mode|open_basedir|disable_functions)['"]/ nocase
        $s_htpasswd = ".htpasswd"
        $s_wget = /wget\s+(-\w+\s+)*https?:\/\// nocase
        $s_perl = "use Socket;"
        $s_cmd = /\$_(POST|GET|REQUEST)\s*\[\s*['"](cmd|command|komut|execute)['"]\s*\]/ nocase
        $s_gcc = /gcc\s+(-\w+\s+)*[\w\/.$]{1,40}\.c\b/
        $s_shells = /\/bin\/(ba)?sh -i/
        $s_fixed = /[=(.\s@](exec|shell_exec|system|passthru)\s*\(\s*['"](pwd|id)['"]\s*\)/ nocase
        $s_zlib = "compress.zlib://"
        $s_readreq = /\b(readfile|highlight_file|show_source|file_get_contents|fopen|file)\s*\(\s*(\$_(GET|POST|REQUEST)|\$HTTP_(GET|POST)_VARS)\s*\[/ nocase
        // the working parts of a file browser, SQL client and host report
        $u_exec = /\b(system|passthru|shell_exec|exec|popen|proc_open)\s*\(\s*@?\s*\$\w+/ nocase
        $u_ls = /\b(opendir|scandir)\s*\(/ nocase
        $u_perm = /\bfileperms\s*\(/ nocase
        $u_up = /move_uploaded_file|\$HTTP_POST_FILES/ nocase
        $u_sql = /\b(mysql_connect|mysqli_connect|pg_connect|mssql_connect)\s*\(/ nocase
        $u_showdb = "SHOW DATABASES" nocase
        $u_mail = /\bmail\s*\(/
        $u_sock = /\b(fsockopen|socket_create)\s*\(/ nocase
        $u_pw = /posix_get(pwuid|grgid)/ nocase
        $u_safe = "safe_mode" nocase
        $u_df = "disable_functions" nocase
        $u_uname = /php_uname\s*\(/ nocase
        $u_disk = /disk_(free|total)_space\s*\(/ nocase
        $u_hl = /\b(highlight_file|show_source)\s*\(/ nocase
        $u_info = /\bphpinfo\s*\(/ nocase
        // with register_globals a form is all the input a kit needs
        $form = /<form[^>]{0,200}method\s*=\s*\\?['"]?post/ nocase
    condition:
        (zv_php_request_input or $form) and filesize < 3MB and
        (3 of ($s_*) or (2 of ($s_*) and 3 of ($u_*)) or (1 of ($s_*) and 7 of ($u_*)) or
         ($s_cmd and 5 of ($u_*)) or (1 of ($s_*) and zv_php_file_manager_parts))
}

rule zv_php_database_tool
{
    meta:
        type = "PHPDatabaseTool"
        advice = "用外部提交的数据库地址和账号连接并浏览导出数据库的脱库工具，请立即删除该文件并修改数据库密码"
        level = "confirmed"
        score = 76
    strings:
        // the database server itself comes from the form: no application asks its visitors for that
        $host = /(\$_(POST|GET|REQUEST|COOKIE)|\$HTTP_(POST|GET)_VARS)\s*\[\s*['"](db_?|sql_?|mysql_?|pg_?)?(host|hostname|server|servername|dbhost)['"]\s*\]/ nocase
        $connect = /\b(mysql_p?connect|mysqli_connect|mysqli_real_connect|pg_p?connect|mssql_connect|sqlsrv_connect|oci_connect|new mysqli|new PDO)\s*\(/ nocase
        $list1 = "SHOW DATABASES" nocase
        $list2 = "SHOW CREATE TABLE" nocase
        $list3 = /mysql_list_(dbs|tables)|pg_tables/
        $list4 = "information_schema" nocase
        $list5 = /select \* from [`'"]?\s*['"]?\s*\.\s*\$/ nocase
        $query_req = /\b(mysql_query|mysql_db_query|mysqli_query|pg_query|mssql_query|sqlsrv_query|oci_parse)\s*\([^;]{0,40}(\$_(POST|GET|REQUEST)|\$HTTP_(POST|GET)_VARS)/ nocase
        // a login form never asks which database to open
        $user = /(\$_(POST|GET|REQUEST|COOKIE)|\$HTTP_(POST|GET)_VARS)\s*\[\s*['"](db_?|sql_?|mysql_?)?(user|username|uid|login)['"]\s*\]/ nocase
        $dbname = /(\$_(POST|GET|REQUEST|COOKIE)|\$HTTP_(POST|GET)_VARS)\s*\[\s*['"](db|dbname|db_name|database)['"]\s*\]/ nocase
        $query_var = /(\$_(POST|GET|REQUEST)|\$HTTP_(POST|GET)_VARS)\s*\[\s*['"](q|sql|query|sqlquery|sql_query|querystr)['"]\s*\]/ nocase
    condition:
        filesize < 250KB and $connect and
        (($host and (any of ($list*) or $query_req or $query_var)) or ($user and $dbname and ($query_req or $query_var)))
}

rule zv_php_database_admin
{
    meta:
        type = "PHPDatabaseTool"
        advice = "单文件的数据库管理程序，可用任意账号连接并导出数据库，请确认是否为管理员有意部署，不用时请删除"
        level = "suspicious"
        score = 48
    strings:
        $host = /(\$_(POST|GET|REQUEST|COOKIE)|\$HTTP_(POST|GET)_VARS)\s*\[\s*['"](db_?|sql_?|mysql_?|pg_?)?(host|hostname|server|servername|dbhost)['"]\s*\]/ nocase
        $connect = /\b(mysql_p?connect|mysqli_connect|mysqli_real_connect|pg_p?connect|mssql_connect|sqlsrv_connect|oci_connect|new mysqli|new PDO)\s*\(/ nocase
        $list1 = "SHOW DATABASES" nocase
        $list2 = "SHOW CREATE TABLE" nocase
        $list3 = /mysql_list_(dbs|tables)|pg_tables/
        $list4 = "information_schema" nocase
    condition:
        filesize < 2MB and $host and $connect and any of ($list*)
}

rule zv_php_database_dump
{
    meta:
        type = "PHPDatabaseTool"
        advice = "用外部提交的账号连接数据库并整库导出的脚本，请确认是否为网站自身功能"
        level = "suspicious"
        score = 46
    strings:
        $user = /(\$_(POST|GET|REQUEST|COOKIE)|\$HTTP_(POST|GET)_VARS)\s*\[\s*['"](db_?|sql_?|mysql_?)?(user|username|uid|login)['"]\s*\]/ nocase
        $connect = /\b(mysql_p?connect|mysqli_connect|pg_p?connect|mssql_connect|new mysqli)\s*\(/ nocase
        $tables = "SHOW TABLES" nocase
        $create = "SHOW CREATE TABLE" nocase
    condition:
        filesize < 200KB and $user and $connect and $tables and $create
}

rule zv_php_tunnel
{
    meta:
        type = "PHPNetworkTunnel"
        advice = "把网站变成进入内网的代理隧道的脚本，请立即删除该文件并检查内网访问记录"
        level = "confirmed"
        score = 84
    strings:
        $sock = /\b(socket_connect|fsockopen|stream_socket_client|socket_create)\s*\(/ nocase
        $c1 = /case\s+['"]CONNECT['"]/
        $c2 = /case\s+['"]FORWARD['"]/
        $c3 = /case\s+['"]READ['"]/
        $c4 = /case\s+['"]DISCONNECT['"]/
        $h1 = "X-STATUS" nocase
        $h2 = "X-CMD" nocase
        $h3 = "X-TARGET" nocase
        $socks_ver = /(chr\s*\(\s*5\s*\)|["']\\x05["']|["']\\x05\\x00["'])/
        $listen = /\b(socket_listen|stream_socket_server|socket_accept|stream_socket_accept)\s*\(/ nocase
        $select = /\b(socket_select|stream_select)\s*\(/ nocase
        $connect2 = /\b(socket_connect|fsockopen|stream_socket_client)\s*\(/ nocase
    condition:
        filesize < 200KB and $sock and
        (3 of ($c*) or (2 of ($c*) and any of ($h*)) or
         ($listen and $select and $connect2 and ($socks_ver or zv_php_request_input)))
}

rule zv_php_flood
{
    meta:
        type = "PHPFloodTool"
        advice = "按外部提交的目标发起流量攻击的脚本，请立即删除该文件"
        level = "confirmed"
        score = 74
    strings:
        $sock = /\b(fsockopen|pfsockopen|socket_create|socket_connect|curl_init|stream_socket_client)\s*\(/ nocase
        $forever1 = "while(1)"
        $forever2 = "while (1)"
        $forever3 = "while(true)" nocase
        $forever4 = "while (true)" nocase
        $deadline1 = "time() >"
        $deadline2 = "time()>"
        $udp = /fsockopen\s*\(\s*['"]udp:\/\/['"]?\s*\.?\s*\$/ nocase
        $rand1 = "random_bytes("
        $rand2 = "str_repeat("
        $rand3 = "rand("
    condition:
        filesize < 50KB and $sock and any of ($forever*) and any of ($deadline*) and
        (zv_php_request_input or ($udp and any of ($rand*)))
}

rule zv_php_back_connect
{
    meta:
        type = "PHPReverseShell"
        advice = "连到外部主机并执行对方发来命令的反弹后门，请立即删除该文件并检查服务器外连"
        level = "confirmed"
        score = 89
    strings:
        $sock = /\$\w+\s*=\s*@?(fsockopen|pfsockopen|stream_socket_client|socket_connect)\s*\(\s*\$/ nocase
        $read = /\$\w+\s*=\s*@?\s*(trim\s*\(\s*)?(fgets|fread|stream_get_line|socket_read)\s*\(\s*\$\w+/ nocase
        $exec_var = /[^>\w](system|passthru|shell_exec|exec|popen|proc_open)\s*\(\s*@?\s*\$\w+/ nocase
        $tick = /=\s?`\$\w{1,20}`/
        $host = /\b(uname -a|whoami|\/bin\/sh|cmd\.exe)/
    condition:
        filesize < 100KB and $sock and $read and ($exec_var or $tick) and
        ($host or (zv_php_request_input and filesize < 10KB))
}

rule zv_php_port_scanner
{
    meta:
        type = "PHPPortScanner"
        advice = "按外部提交的地址段探测开放端口的扫描脚本，请立即删除该文件"
        level = "confirmed"
        score = 66
    strings:
        $sock = /\b(fsockopen|socket_connect|stream_socket_client)\s*\(\s*\$/ nocase
        $range = /(\$_(POST|GET|REQUEST)|\$HTTP_(POST|GET)_VARS)\s*\[\s*['"](start|end|begin|from|to|first|last)_?(ip|host|port)s?['"]\s*\]/ nocase
        $ports = /(\$_(POST|GET|REQUEST)|\$HTTP_(POST|GET)_VARS)\s*\[\s*['"](ports|portlist|port_list|scanports)['"]\s*\]/ nocase
    condition:
        filesize < 100KB and $sock and ($range or $ports)
}

rule zv_php_config_harvester
{
    meta:
        type = "PHPConfigHarvester"
        advice = "批量读取或软链接服务器上其他网站配置文件以盗取数据库密码的脚本，请立即删除该文件"
        level = "confirmed"
        score = 80
    strings:
        $passwd = /\b(file|fopen|file_get_contents|readfile|highlight_file)\s*\(\s*['"]\/etc\/(passwd|named\.conf)['"]/ nocase
        $symlink = /\bsymlink\s*\(/ nocase
        $home = "public_html"
        $cfg1 = "wp-config.php"
        $cfg2 = "configuration.php"
        $cfg3 = "config.inc.php"
        $cfg4 = "settings.php"
        $cfg5 = "conf_global.php"
        $cfg6 = "LocalSettings.php"
        $homevar = /\/home\/\$\w{1,20}\/public_html/
    condition:
        filesize < 500KB and ($passwd or $symlink) and $home and (3 of ($cfg*) or ($passwd and $homevar))
}

rule zv_php_mass_mailer
{
    meta:
        type = "PHPMassMailer"
        advice = "按外部提交的收件人列表批量发信的群发垃圾邮件脚本，请立即删除该文件"
        level = "confirmed"
        score = 64
    strings:
        $mail = /\bmail\s*\(\s*\$\w+/
        $split = /\b(split|explode|preg_split)\s*\(\s*['"](\\r)?\\n['"]\s*,\s*(\$_(POST|GET|REQUEST)\s*\[\s*['"]|\$)\w*(mail|list|to|lista|emails)/ nocase
        $from = /From:\s*['"]?\s*\.?\s*\$\w+/
        $area = /<textarea[^>]{0,80}name=['"]?\w*(mail|list|lista)\w*['"]?/ nocase
    condition:
        filesize < 100KB and $mail and $split and $from and $area
}

rule zv_php_imap_proxy_command
{
    meta:
        type = "PHPCommandShell"
        advice = "借imap_open的服务器参数注入代理命令选项执行系统命令，可绕过禁用函数，请立即删除该文件"
        level = "confirmed"
        score = 70
    strings:
        $open = /\bimap_open\s*\(/ nocase
        // rsh/ssh's option: the mail library runs it as a command
        $proxy = "-oProxyCommand" nocase
    condition:
        filesize < 500KB and $open and $proxy
}

rule zv_php_form_command
{
    meta:
        type = "PHPCommandShell"
        advice = "网页表单提交的命令直接交给系统执行的命令木马，请立即删除该文件并排查入侵途径"
        level = "confirmed"
        score = 87
    strings:
        // with register_globals the form field arrives as a variable of the same name
        $field = /name\s*=\s*['"]?(cmd|command|komut|kod|execute|cmnd)['"\s>]/ nocase
        $exec = /\b(system|passthru|shell_exec|exec|popen|proc_open)\s*\(\s*@?\s*["']?\$(cmd|command|komut|kod|execute|cmnd)\b/ nocase
        $tick = /`\$(cmd|command|komut|kod|execute|cmnd)`/ nocase
    condition:
        filesize < 1MB and $field and ($exec or $tick)
}

rule zv_php_wrapper_reader
{
    meta:
        type = "PHPFileManager"
        advice = "借压缩流或curl的file协议绕过安全模式读取任意文件的脚本，请立即删除该文件"
        level = "confirmed"
        score = 70
    strings:
        $copy = /\b(copy|file_get_contents|readfile|fopen)\s*\(\s*['"]compress\.zlib:\/\/['"]\s*\.\s*\$\w+/ nocase
        $curl = /(curl_init\s*\(|CURLOPT_URL\s*,)\s*['"]file:/ nocase
    condition:
        filesize < 200KB and ($copy or $curl) and zv_php_request_input
}

rule zv_php_form_query
{
    meta:
        type = "PHPDatabaseTool"
        advice = "网页表单提交的SQL语句直接交给数据库执行的脱库工具，请立即删除该文件并修改数据库密码"
        level = "confirmed"
        score = 74
    strings:
        // with register_globals the form field arrives as a variable of the same name
        $field = /name\s*=\s*['"]?(sql|sqlquery|sql_query|querystr|querystring|sqlstr|sqlcmd)['"\s>]/ nocase
        $run = /\b(mysql_query|mysql_db_query|mysqli_query|pg_query|mssql_query|sqlsrv_query)\s*\(\s*(\$\w+\s*,\s*)?(stripslashes\s*\(\s*)?\$(sql|sqlquery|sql_query|querystr|querystring|sqlstr|sqlcmd)\b/ nocase
        $connect = /\b(mysql_p?connect|mysqli_connect|pg_p?connect|mssql_connect|sqlsrv_connect|new mysqli)\s*\(\s*\$/ nocase
    condition:
        filesize < 1MB and $field and $run and $connect
}

rule zv_php_mysql_escalation
{
    meta:
        type = "PHPDatabaseEscalation"
        advice = "借数据库导出文件或自定义函数提升系统权限的提权工具，请立即删除该文件并检查数据库账号权限"
        level = "confirmed"
        score = 82
    strings:
        $pe_hex = /['"]0x4d5a[0-9a-f]{200}/ nocase
        $dumpfile = "into dumpfile" nocase
        $soname = /create\s+function\s+[^;\n]{0,80}\bsoname\b/ nocase
        $query1 = "mysql_query" nocase
        $query2 = "mysqli_query" nocase
        $query3 = "->query("
        $mof = /wbem[\\\/]+mof/ nocase
    condition:
        // a Windows program spelled out in hex only ever goes into a dump file
        filesize < 2MB and ($pe_hex or (any of ($query*) and ($dumpfile or $soname) and (zv_php_request_input or $mof)))
}

rule zv_php_file_manager_plain
{
    meta:
        type = "PHPFileManager"
        advice = "单文件的网页文件管理器，可浏览上传编辑删除服务器上的任意文件，请确认是否为管理员有意部署，不用时请删除"
        level = "suspicious"
        score = 47
    condition:
        zv_php_file_manager_parts
}

rule zv_php_glob_walker
{
    meta:
        type = "PHPFileManager"
        advice = "逐字符猜测路径以绕过目录限制列出服务器文件的脚本，请立即删除该文件"
        level = "confirmed"
        score = 66
    strings:
        $glob = /\bglob\s*\(\s*\$\w{1,20}\s*\.\s*['"]\*['"]\s*\)/ nocase
        // every name is guessed one character of an alphabet string at a time
        $chars = /['"][^'"\n]{0,12}(0123456789|abcdefghij)/
        $pick_i = "[$i]"
        $pick_j = "[$j]"
    condition:
        filesize < 50KB and $glob and $chars and any of ($pick_*) and zv_php_request_input
}

rule zv_php_request_file_ops
{
    meta:
        type = "PHPFileManager"
        advice = "按外部提交的路径浏览改写删除服务器文件的文件管理木马，请立即删除该文件"
        level = "confirmed"
        score = 72
    strings:
        $ls = /\b(opendir|scandir|glob)\s*\(/ nocase
        $op = /\b(unlink|rmdir|chmod|rename|file_put_contents|copy)\s*\(\s*@?(\$_(GET|POST|REQUEST)|\$HTTP_(GET|POST)_VARS)\s*\[/ nocase
        $edit = /\b(file_put_contents|fwrite|fputs)\s*\(/ nocase
        $show = /(file_get_contents|fread|readfile|highlight_file|show_source)\s*\(/ nocase
    condition:
        filesize < 100KB and $ls and $op and $edit and $show
}

rule zv_php_writable_probe
{
    meta:
        type = "PHPDirectoryProbe"
        advice = "按外部提交的目录逐层查找可写目录的探测脚本，常为上传木马做准备，请确认是否为网站自身功能"
        level = "suspicious"
        score = 40
    strings:
        $ls = /\b(opendir|scandir)\s*\(/ nocase
        $walk = /\breaddir\s*\(/ nocase
        $w = /\bis_writ(e)?able\s*\(\s*\$/ nocase
        $isdir = /\bis_dir\s*\(/ nocase
    condition:
        filesize < 8KB and $ls and $walk and $w and $isdir and zv_php_request_input
}

rule zv_php_command_by_name
{
    meta:
        type = "PHPCommandShell"
        advice = "用变量保存的函数执行外部提交的命令参数，命令执行木马，请立即删除该文件"
        level = "confirmed"
        score = 86
    strings:
        $a = /\$\w{1,20}\s*\(\s*@?(stripslashes\s*\(\s*)?\$_(GET|POST|REQUEST|COOKIE)\s*\[\s*['"](cmd|command|exec|execute|shell|komut|run)['"]\s*\]\s*\)/ nocase
    condition:
        $a and filesize < 500KB
}

private rule zv_php_exec_fallback_chain
{
    strings:
        // tries each way of running a program until one is not disabled
        $e1 = /[^>\w]exec\s*\(\s*\$\w+/ nocase
        $e2 = /\bshell_exec\s*\(\s*\$\w+/ nocase
        $e3 = /\bsystem\s*\(\s*\$\w+/ nocase
        $e4 = /\bpassthru\s*\(\s*\$\w+/ nocase
        $e5 = /\bpopen\s*\(\s*\$\w+/ nocase
        $e6 = /\bproc_open\s*\(\s*\$\w+/ nocase
        $probe = /(function_exists|is_callable)\s*\(\s*['"](exec|shell_exec|system|passthru|popen|proc_open)['"]/ nocase
    condition:
        filesize < 2MB and 4 of ($e*) and $probe
}

rule zv_php_exec_fallback
{
    meta:
        type = "PHPCommandShell"
        advice = "逐个尝试各种命令执行函数来运行外部提交命令的木马，请立即删除该文件并排查入侵途径"
        level = "confirmed"
        score = 87
    strings:
        $form = /<form[^>]{0,200}method\s*=\s*\\?['"]?post/ nocase
    condition:
        zv_php_exec_fallback_chain and (zv_php_request_input or $form)
}

rule zv_php_exec_fallback_plain
{
    meta:
        type = "PHPCommandShell"
        advice = "逐个尝试各种命令执行函数以绕过禁用设置的代码，常见于木马组件，请人工核查"
        level = "suspicious"
        score = 45
    condition:
        zv_php_exec_fallback_chain
}

rule zv_php_include_data_file
{
    meta:
        type = "PHPFileInclude"
        advice = "把图片或文本文件当作代码包含执行，常用于隐藏木马本体，请检查被包含的文件"
        level = "suspicious"
        score = 42
    strings:
        $image = /\b(include|require)(_once)?\s*\(?\s*['"][^'"\n$]{1,80}\.(jpg|jpeg|png|gif|ico|bmp)['"]/ nocase
        $text = /\b(include|require)(_once)?\s*\(?\s*['"][^'"\n$]{1,80}\.(txt|log|dat)['"]/ nocase
    condition:
        $image or ($text and filesize < 256)
}


rule zv_php_admin_creator
{
    meta:
        type = "PHPAdminCreator"
        advice = "按外部提交的用户名密码创建网站管理员账号的后门，请立即删除该文件并检查管理员账号"
        level = "confirmed"
        score = 80
    strings:
        $direct = /wp_create_user\s*\(\s*\$_(GET|POST|REQUEST|COOKIE)/
        $create1 = "wp_create_user"
        $create2 = "wp_insert_user"
        $role = /set_role\s*\(\s*['"]administrator['"]/ nocase
        $secret = /md5\s*\(\s*\$_(GET|POST|REQUEST|COOKIE)\s*\[[^\]]{1,40}\]\s*\)\s*[!=]==?\s*['"][0-9a-f]{32}['"]/ nocase
        // the account it makes is taken out of the administrators' own list of users
        $hide = /add_(action|filter)\s*\(\s*['"](pre_user_query|views_users|pre_get_users)['"]/ nocase
    condition:
        $direct or (any of ($create*) and $role and ($secret or $hide))
}

rule zv_php_remote_dropper
{
    meta:
        type = "PHPRemoteDropper"
        advice = "从外部网址下载脚本保存到网站目录的下载器，常用于投放木马，请人工核查"
        level = "suspicious"
        score = 44
    strings:
        $url = /['"]https?:\/\/[^'"\s]{4,120}\.(php|txt)['"]/ nocase
        $get = /\b(curl_exec|file_get_contents|fopen|copy)\s*\(/ nocase
        $put = /\b(file_put_contents|fwrite|fputs)\s*\(/ nocase
        $name = /(pathinfo|basename)\s*\(\s*\$url/ nocase
    condition:
        filesize < 10KB and $url and $get and $put and $name
}

rule zv_php_sql_shell_writer
{
    meta:
        type = "PHPSqlShellWriter"
        advice = "借SQL语句把网页木马写进服务器文件的注入工具，请立即删除该文件并检查网站目录中的新文件"
        level = "confirmed"
        score = 78
    strings:
        $outfile = /INTO\s+(OUT|DUMP)FILE/ nocase
        $shell = /<\?(php|=)?\s{0,3}@?(eval|assert|system|passthru|shell_exec)\s*\(\s*\\?\$_(GET|POST|REQUEST|COOKIE)/ nocase
        // code that runs request input planted into rows an application renders (templates, styles)
        $planted = /UPDATE\s+`?\w+`?\s+SET\s[^;\n]{0,120}\b(include|require|eval|assert|system|passthru)\s*\(\s*\\?\$(_GET|_POST|_REQUEST|_COOKIE|HTTP_GET_VARS|HTTP_POST_VARS)\b/ nocase
    condition:
        filesize < 200KB and (($outfile and $shell) or $planted)
}

rule zv_php_xslt_callback
{
    meta:
        type = "PHPXsltBackdoor"
        advice = "借XSLT样式表回调PHP函数执行代码的后门，请立即删除该文件"
        level = "confirmed"
        score = 80
    strings:
        $ns = "http://php.net/xsl"
        $call = /:function\s*\(\s*['"](assert|eval|system|passthru|shell_exec|exec|popen|create_function|call_user_func)['"]/ nocase
    condition:
        filesize < 100KB and $ns and $call
}

rule zv_php_com_shell
{
    meta:
        type = "PHPComShell"
        advice = "通过Windows组件对象执行命令或读取网站配置的木马，请立即删除该文件并排查入侵途径"
        level = "confirmed"
        score = 80
    strings:
        $shell = /new\s+COM\s*\(\s*['"](WScript\.Shell|Shell\.Application)['"]/ nocase
        $iis = /new\s+COM\s*\(\s*['"]IIS:\/\/localhost/ nocase
        $run = /->(exec|run|ShellExecute)\s*\(/ nocase
    condition:
        filesize < 500KB and (($shell and $run and zv_php_request_input) or $iis)
}

rule zv_php_client_socket_command
{
    meta:
        type = "PHPReverseShell"
        advice = "把服务器命令行接到访问者连接上的反弹后门，请立即删除该文件"
        level = "confirmed"
        score = 78
    strings:
        // A program handed the visitor's own address and port: it finds the
        // connection's socket (or dials back) and puts a shell on it.
        $a = /\b(system|passthru|shell_exec|exec|popen|proc_open)\s*\([^;]{0,200}REMOTE_ADDR[^;]{0,200}REMOTE_PORT/ nocase
        $b = /\b(system|passthru|shell_exec|exec|popen|proc_open)\s*\([^;]{0,200}REMOTE_PORT[^;]{0,200}REMOTE_ADDR/ nocase
    condition:
        any of them
}

rule zv_php_shell_encoder
{
    meta:
        type = "PHPShellEncoder"
        advice = "把网页木马加密变形以躲避查杀的生成工具，请立即删除该文件并检查同目录下生成的文件"
        level = "confirmed"
        score = 62
    strings:
        // A command-line tool that reads a PHP file, strips its tags and
        // writes it back wrapped in a decoder that runs it.
        $argv = "$argv["
        $strip1 = "php_strip_whitespace(" nocase
        $strip2 = /,\s*['"]<\?php['"]\s*\)/ nocase
        $run = /['"}@]\s*(eval|assert)\s*\(/ nocase
        $pack1 = /\b(base64_encode|gzdeflate|gzcompress|str_rot13|strrev)\s*\(/ nocase
        $pack2 = "'~'.(~"
        $pack3 = /~\s*['"](assert|eval)\b/ nocase
        $out = /\b(file_put_contents|fwrite|fputs)\s*\(/ nocase
    condition:
        $argv and any of ($strip*) and $run and any of ($pack*) and $out and filesize < 200KB
}

rule zv_php_symbol_code
{
    meta:
        type = "PHPObfuscatedCode"
        advice = "只用符号写成的混淆代码，会在运行时拼出函数名执行，请检查该文件"
        level = "suspicious"
        score = 40
    strings:
        // Names and keys made of underscores and operators only: the text of
        // a function name is built by increments and XORs and then called.
        $call = /\$_{1,6}(\s*\[[^\]a-zA-Z0-9\n]{1,30}\])?\s*\(\s*@?\$_{1,6}[^a-zA-Z0-9]/
        $op = /\$_{1,6}(\s*\[[^\]a-zA-Z0-9\n]{1,30}\])?\s*(\+\+|--|\.=|\^)/
    condition:
        $call and #op >= 3
}

rule zv_php_session_reader
{
    meta:
        type = "PHPSessionStealer"
        advice = "读取并显示服务器上所有会话文件的窃取工具，请删除该文件并让用户重新登录"
        level = "suspicious"
        score = 42
    strings:
        $dir = /opendir\s*\(\s*(['"]\/tmp|['"]\/var\/lib\/php|session_save_path)/ nocase
        $list = /\breaddir\s*\(/ nocase
        $sess = /['"]sess_['"]/
        $read = /\b(fopen|fgets|file_get_contents|readfile|file)\s*\(/ nocase
        $show = /\b(echo|print|printf)\b/ nocase
        $clean = /\b(unlink|session_destroy)\s*\(/ nocase
    condition:
        // A clean-up job deletes old sessions; a reader only shows them.
        $dir and $list and $sess and $read and $show and not $clean and filesize < 500KB
}

rule zv_php_database_dump_script
{
    meta:
        type = "PHPDatabaseTool"
        advice = "写死数据库账号整库导出的单文件脚本，导出的数据可被任何人下载，请确认是否为管理员有意部署，不用时请删除"
        level = "suspicious"
        score = 44
    strings:
        // A loose page, no class of an application around it, that walks
        // every table and copies out its definition and all of its rows.
        $connect = /\b(mysql_p?connect|mysqli_connect|new mysqli)\s*\(\s*['"$]/ nocase
        $tables = "SHOW TABLES" nocase
        $create = "SHOW CREATE TABLE" nocase
        $rows = /select \* from/ nocase
        $out = /\b(fopen|gzopen|fputs|gzwrite|file_put_contents|mail)\s*\(/ nocase
        $class = /\b(class|interface|trait|namespace)\s+[A-Za-z_\\]/
    condition:
        filesize < 40KB and $connect and $tables and $create and $rows and $out and not $class
}

rule zv_php_tiny_include
{
    meta:
        type = "PHPFileInclude"
        advice = "只有一句包含外部提交文件名的后门，可执行任意本地或远程文件，请立即删除该文件"
        level = "confirmed"
        score = 62
    strings:
        // the whole page is one include of a raw request parameter, its
        // errors silenced (a plain one reads as a careless page: suspicious)
        $a = /^(\xEF\xBB\xBF)?<\?(php)?\s*@\s*(include|require)(_once)?\s*\(?\s*@?\$_(GET|POST|REQUEST|COOKIE)\s*\[\s*['"]?\w{1,30}['"]?\s*\]\s*\)?\s*;?\s*(\?>)?\s*$/ nocase
        $b = /^(\xEF\xBB\xBF)?<\?(php)?\s*(include|require)(_once)?\s*\(?\s*@\$_(GET|POST|REQUEST|COOKIE)\s*\[\s*['"]?\w{1,30}['"]?\s*\]\s*\)?\s*;?\s*(\?>)?\s*$/ nocase
    condition:
        filesize < 300 and ($a or $b)
}

rule zv_php_path_browser
{
    meta:
        type = "PHPFileManager"
        advice = "按外部提交的路径列出任意目录并显示任意文件内容的小工具，请确认是否为管理员有意部署，不用时请删除"
        level = "suspicious"
        score = 40
    strings:
        // a small page: the path from the request is listed when it is a
        // folder and printed when it is a file, nothing confines it
        $path = /\$\w{1,30}\s*=\s*@?\$_(GET|POST|REQUEST)\s*\[[^\]]{1,30}\]\s*;/ nocase
        $list = /@?opendir\s*\(\s*\$\w+\s*\)/ nocase
        $next = /\breaddir\s*\(/ nocase
        $read = /\b(fopen\s*\(\s*\$\w+\s*,\s*['"]r|readfile\s*\(\s*\$\w+\s*\)|file_get_contents\s*\(\s*\$\w+\s*\)|highlight_file\s*\(\s*\$\w+\s*\))/ nocase
        $show = /\b(echo|print)\b/ nocase
        $confine = /\b(basename|realpath|str_replace|preg_match|strpos)\s*\(/ nocase
    condition:
        filesize < 4KB and $path and $list and $next and $read and $show and not $confine
}

rule zv_php_request_relay
{
    meta:
        type = "PHPNetworkTunnel"
        advice = "把收到的全部表单内容转发到请求指定的服务器并返回结果的中转脚本，常用于隐藏木马的真实地址，请人工核查"
        level = "suspicious"
        score = 43
    strings:
        // the host the request is sent on to is itself named by the request
        $target = /['"]https?:\/\/['"]\s*\.\s*\$_(GET|POST|REQUEST|COOKIE)\s*\[/ nocase
        $all1 = /\beach\s*\(\s*\$_POST\s*\)/ nocase
        $all2 = /\bforeach\s*\(\s*\$_POST\s+as\b/ nocase
        $all3 = /http_build_query\s*\(\s*\$_POST\s*\)/ nocase
        $all4 = /CURLOPT_POSTFIELDS\s*,\s*\$_POST\b/ nocase
        $send = /\b(stream_context_create|curl_exec|fsockopen)\s*\(/ nocase
    condition:
        filesize < 100KB and $target and any of ($all*) and $send
}
