/*
 * Not a detection and not one of the rule files: the engine adds this rule to
 * every rule set it scans with (in a namespace of its own), so the one pass of
 * the rules also finds what makes a PHP text worth the analysis step (request
 * input, sockets, names built at run time, pieces glued close together, a
 * form field beside a sink). Without a match the analysis only looks for a
 * long encoded run, which no rule can express cheaply. Every string here
 * matches wherever the analysis' own search would (it looks only at word
 * starts, these look everywhere), so the rules never skip a text the analysis
 * would have read.
 */

rule zv_php_analysis_marks
{
    strings:
        $get = "$_GET"
        $post = "$_POST"
        $request = "$_REQUEST"
        $cookie = "$_COOKIE"
        $files = "$_FILES"
        $braced = "${"
        $varvar = "$$"
        $http = "HTTP_"
        $globals = "GLOBALS"
        $input = "php://input" nocase
        $headers = "getallheaders" nocase
        $apache = "apache_request_headers" nocase
        $getenv = "getenv" nocase
        $exif1 = "exif_read_data" nocase
        $exif2 = "read_exif_data" nocase
        $iptc = "iptcparse" nocase
        $fsock = "fsockopen" nocase
        $socket = "socket_create" nocase
        $client = "stream_socket_client" nocase
        $extract1 = "extract($_" nocase
        $extract2 = "extract ($_" nocase
        $parse = "parse_str" nocase
        $import = "import_request_variables" nocase
        $strrev = "strrev" nocase
        $rot = "str_rot13" nocase
        $hexpack = "'H*'"
        $ownbytes = "chr(ord(" nocase
        // The same piece twice or three times within a few bytes.
        $glue1 = /'\.'\.'|'\.'.{0,10}'\.'/s
        $glue2 = /"\."\."|"\.".{0,10}"\."/s
        $glue3 = /' \. ' \. '|' \. '.{0,12}' \. '/s
        $chr = /chr\(.{0,24}chr\(.{0,24}chr\(/s
        $hex = /\\x.{0,6}\\x.{0,6}\\x/s
        // A page's own form field and a sink.
        $name = "name=" nocase
        $sink1 = "system" nocase
        $sink2 = "exec" nocase
        $sink3 = "passthru" nocase
        $sink4 = "popen" nocase
        $sink5 = "eval" nocase
        $sink6 = "assert" nocase
        $sink7 = "fwrite" nocase
        $sink8 = "fputs" nocase
        $sink9 = "file_put_contents" nocase
        $sink10 = "move_uploaded_file" nocase
        $sink11 = "copy" nocase
        $sink12 = "`"
        // Code fetched from elsewhere and evaluated.
        $fetch = "file_get_contents" nocase
    condition:
        any of ($get, $post, $request, $cookie, $files, $braced, $varvar, $http, $globals, $input, $headers,
                $apache, $getenv, $exif1, $exif2, $iptc, $fsock, $socket, $client, $extract1, $extract2, $parse,
                $import, $strrev, $rot, $hexpack, $ownbytes, $glue*, $chr, $hex) or
        ($name and any of ($sink*)) or ($fetch and ($sink5 or $sink6))
}
