/*
 * Helper rules of the zv engine, not detections. A file matched by
 * zv_decode_hint holds something that decodes to more text (an encoding
 * function, escapes or chr() pieces), so deepscan decodes its literals and
 * scans the layers too. Rules without type/advice metadata never reach the
 * results.
 */

rule zv_decode_hint
{
    meta:
        level = "hint"
        description = "not a detection: tells deepscan to decode this file"
    strings:
        $b64 = "base64" nocase
        $inflate = "inflate" nocase
        $uncompress = "uncompress"
        $gzdecode = "gzdecode"
        $rot = "rot13"
        $hex2bin = "hex2bin"
        $strrev = "strrev"
        $esc = /\\x[0-9a-fA-F]{2}\\x[0-9a-fA-F]{2}/
        $uni = /\\u00[0-9a-fA-F]{2}\\u00[0-9a-fA-F]{2}/
        $chr = /chr\s*\(\s*(0x)?[0-9a-fA-F]{2,3}\s*\)/ nocase
        $pack = /pack\s*\(\s*['"]H\*/
        $decodebuffer = "decodeBuffer"
        $uudecode = "convert_uudecode"
        $eval = /(eval|assert|execute)\s*\(/ nocase
        $glue1 = "' . '"
        $glue2 = "'.'"
        $glue3 = "\" . \""
        $glue4 = "\".\""
        $ordshift = /chr\s*\(\s*ord\s*\(/ nocase
        $unescape = /(unescape|urldecode)\s*\(\s*["']%/ nocase
        $varfunc = /\$\w{1,20}\s*\(\s*\$_(GET|POST|REQUEST|COOKIE)/
    condition:
        any of them
}
