/*
 * Perl and CGI webshells, back-connect shells and bots. Metadata as in
 * php.yar; type names start with Perl. Input followed over assignments to a
 * command, eval or a file is the Perl analyser's work; these rules catch what
 * shows on the surface (or in the analyser's normalised text).
 */

private rule zv_perl_web_input
{
    strings:
        $param = /(\$\w+\s*->\s*|CGI::|\b)(param|url_param|multi_param|Vars|upload)\s*\(/
        $qs = /\$ENV\s*\{\s*['"]?(QUERY_STRING|HTTP_[A-Z_]+|REQUEST_URI|PATH_INFO)\b/
        $stdin = /read\s*\(\s*STDIN\s*,/
        $readparse = /&?ReadParse\b/
    condition:
        any of them
}

// The standard handles of the process handed to a socket, the heart of every
// connect-back or bind shell: open(STDIN, ">&SOCK"), dup2(fileno($c), 0), or
// a shell started with its handles on an open descriptor.
private rule zv_perl_handles_on_socket
{
    strings:
        $open = /\b(STDIN|STDOUT|STDERR)\s*,\s*["']\s*\+?[<>]\s*&\s*["']?\s*[=$]?\s*\w/
        $open3 = /\b(STDIN|STDOUT|STDERR)\s*,\s*["'][<>]&["']\s*,/
        $dup2 = /\bdup2\s*\(\s*fileno\s*\(?\s*\$?\w+\s*\)?\s*,\s*[012]\s*\)/
        $sh = /\/bin\/(ba|z|k)?sh\s+-i\s*[<>]&\s*\d/
        // saving the handles first means they are put back: a debugger or
        // a library running a child, not a shell handed away
        $save1 = /[<>]&\s*=?\s*(\\\*)?(STDIN|STDOUT|STDERR)\b/
        $save2 = /["'][<>]&=?["']\s*,\s*\\?\*?(STDIN|STDOUT|STDERR)\b/
    condition:
        any of ($open, $open3, $dup2, $sh) and not any of ($save*)
}

// A shell named in the file: a daemon that sends its output to a log and
// runs its own programs is no shell handed away.
private rule zv_perl_shell_start
{
    strings:
        $sh = /["';&| ]\/bin\/(ba|z|k|c)?sh\b/
        $cmd = /["']cmd(\.exe)?\b/ nocase
    condition:
        any of them
}

rule zv_perl_reverse_shell
{
    meta:
        type = "PerlReverseShell"
        advice = "把系统Shell连到远程主机的Perl反弹后门，请立即删除该文件并排查入侵途径"
        level = "confirmed"
        score = 90
    strings:
        $connect = /\bconnect\s*\(\s*\$?\w+\s*,/
        $peer = /PeerAddr\s*=>/
        $inet = /IO::Socket::INET\s*->\s*new\s*\(\s*["'$]/
    condition:
        zv_perl_handles_on_socket and zv_perl_shell_start and any of them
}

rule zv_perl_bind_shell
{
    meta:
        type = "PerlBindShell"
        advice = "在端口上监听并交出系统Shell的Perl后门，请立即删除该文件并排查入侵途径"
        level = "confirmed"
        score = 89
    strings:
        $listen = /\blisten\s*\(\s*\$?\w+\s*,/
        $accept = /\baccept\s*\(\s*\$?\w+\s*,/
        $io = /Listen\s*=>/
        $ioaccept = /->\s*accept\s*\(/
    condition:
        zv_perl_handles_on_socket and zv_perl_shell_start and any of them
}

rule zv_perl_cmd_request
{
    meta:
        type = "PerlCmdShell"
        advice = "把网页提交的内容当作系统命令执行的Perl木马，请立即删除该文件"
        level = "confirmed"
        score = 88
    strings:
        $call = /\b(system|exec|readpipe)\s*\(?\s*(\$\w+\s*->\s*|CGI::)?(param|url_param)\s*\(\s*['"$]/
        $tick = /`[^`\n]{0,40}\$(\w+\s*->\s*)?(param\s*\(|ENV\s*\{\s*['"]?(QUERY_STRING|HTTP_))/
        $qx = /\bqx\s*[\(\{\/!|][^\n]{0,40}\$(\w+\s*->\s*)?(param\s*\(|ENV\s*\{\s*['"]?(QUERY_STRING|HTTP_))/
        $pipe = /\bopen\s*\(?\s*\$?\w+\s*,\s*["'][^"'\n]{0,20}\$(\w+\s*->\s*)?(param\s*\(|ENV\s*\{\s*['"]?QUERY_STRING)[^"'\n]{0,40}\|\s*["']/
        // list form through a shell: open($fh, '-|', '/bin/sh', '-c', param(...)),
        // system('sh', '-c', ...); a fixed program given request arguments is
        // no shell and does not match
        $list_sh = /\b(open\s*\(?\s*(my\s+)?\$?\w+\s*,\s*["'](-\||\|-)["']|system|exec)\s*\(?\s*,?\s*["'](\/usr)?(\/bin\/)?(ba|z|k|da)?sh["']\s*,\s*["']-c["']\s*,\s*(\$\w+\s*->\s*|CGI::)?(param|url_param)\s*\(/
        $list_one = /\bopen\s*\(?\s*(my\s+)?\$?\w+\s*,\s*["'](-\||\|-)["']\s*,\s*(\$\w+\s*->\s*|CGI::)?(param|url_param)\s*\(/
    condition:
        any of them
}

// A shell started with its input on a pipe the script writes to (open2/open3,
// open "| sh") in a script that reads the request: whatever the page prints
// there runs as commands.
rule zv_perl_shell_pipe_request
{
    meta:
        type = "PerlCmdShell"
        advice = "把网页提交的内容写入系统Shell执行的Perl木马，请立即删除该文件"
        level = "confirmed"
        score = 86
    strings:
        $open23 = /\bopen[23]\s*\([^;]{0,80},\s*["'](\/bin\/|\/usr\/bin\/)?(ba|z|k|c)?sh["']\s*\)/
        $pipe = /\bopen\s*\(?\s*[^;]{0,40}["']\|\s*(\/bin\/|\/usr\/bin\/)?(ba|z|k)?sh\s*["']/
        $pipe3 = /\bopen\s*\(?\s*[^;]{0,40},\s*["']\|-["']\s*,\s*["'](\/bin\/|\/usr\/bin\/)?(ba|z|k)?sh["']\s*\)/
    condition:
        any of them and zv_perl_web_input
}

rule zv_perl_eval_request
{
    meta:
        type = "PerlEvalBackdoor"
        advice = "用eval执行网页提交的Perl代码的后门，请立即删除该文件"
        level = "confirmed"
        score = 90
    strings:
        $eval = /\beval\s*\(?\s*(\$\w+\s*->\s*|CGI::)?(param|url_param)\s*\(/
        $env = /\beval\s*\(?\s*\$ENV\s*\{\s*['"]?(QUERY_STRING|HTTP_[A-Z_]+)/
        $b64 = /\beval\s*\(?\s*decode_base64\s*\(\s*(\$\w+\s*->\s*)?(param\s*\(|\$ENV\s*\{)/
    condition:
        any of them
}

// IRC-controlled bots: they join a channel and run what their master sends.
rule zv_perl_irc_bot
{
    meta:
        type = "PerlIRCBot"
        advice = "受IRC频道远程控制的Perl僵尸程序，可执行命令和发起攻击，请立即删除该文件并排查入侵途径"
        level = "confirmed"
        score = 85
    strings:
        $privmsg = "PRIVMSG"
        $nick = /["']NICK /
        $join = /["']JOIN /
        $sock = /IO::Socket::INET|\bsocket\s*\(/
        $tick = /`\$[A-Za-z_]/
        $exec = /\b(system|exec)\s*\(?\s*["']?\$\w+/
        $fork = /\bfork\b/
    condition:
        $privmsg and ($nick or $join) and $sock and $fork and ($tick or $exec)
}

// A tunnel that carries a shell inside ICMP echo packets.
rule zv_perl_icmp_shell
{
    meta:
        type = "PerlICMPShell"
        advice = "通过ICMP报文收发命令的Perl隐蔽通道，请立即删除该文件并排查入侵途径"
        level = "confirmed"
        score = 84
    strings:
        $proto1 = /Proto\s*=>\s*["']icmp["']/ nocase
        $proto2 = /getprotobyname\s*\(\s*["']icmp["']/ nocase
        $raw = "SOCK_RAW"
        $reply = "ICMP_ECHOREPLY"
        $stdin = "<STDIN>"
        $send = /(->|\b)send\s*\(/
    condition:
        any of ($proto*) and $raw and $reply and $send and $stdin
}

// A Perl tool that builds PHP backdoors and drives them over HTTP: the PHP
// command functions sit in Perl strings beside a request superglobal.
rule zv_perl_php_backdoor_client
{
    meta:
        type = "PerlBackdoorClient"
        advice = "生成并远程操控网页后门的Perl工具，请立即删除该文件并排查入侵途径"
        level = "confirmed"
        score = 70
    strings:
        $perl1 = /^#!\S*perl/
        $perl2 = /\buse\s+(strict|IO::Socket|Getopt::\w+)\s*;/
        $f1 = "\"shell_exec\""
        $f2 = "\"passthru\""
        $f3 = "\"popen\""
        $f4 = "\"proc_open\""
        $f5 = "\"system\""
        $g1 = /\\?\$_(COOKIE|POST|GET|REQUEST|SERVER)\s*\[/
        $eval = /eval\s*\(\s*\$\w+\s*\(/
        $enc = "encode_base64"
    condition:
        any of ($perl*) and 3 of ($f*) and $g1 and ($eval or $enc)
}

// A Perl CGI that hands out the server's files: lists folders and deletes,
// renames or writes files named by the request, on the surface.
rule zv_perl_file_manager
{
    meta:
        type = "PerlFileManager"
        advice = "可浏览删除改名服务器文件的Perl网页文件管理木马，请立即删除该文件"
        level = "confirmed"
        score = 75
    strings:
        $unlink = /\bunlink\s*\(?\s*(\$\w+\s*->\s*)?param\s*\(/
        $rename = /\brename\s*\(?\s*(\$\w+\s*->\s*)?param\s*\(/
        $rmdir = /\brmdir\s*\(?\s*(\$\w+\s*->\s*)?param\s*\(/
        $opendir = /\bopendir\s*\(\s*\w+\s*,\s*(\$\w+\s*->\s*)?param\s*\(/
        $chmod = /\bchmod\s*\(\s*\w+\s*,\s*(\$\w+\s*->\s*)?param\s*\(/
    condition:
        2 of them
}

// Perl code kept encoded in the file and evaluated once decoded.
rule zv_perl_encoded_eval
{
    meta:
        type = "PerlEncodedPayload"
        advice = "解码后执行隐藏代码的Perl后门，请立即删除该文件"
        level = "confirmed"
        score = 80
    strings:
        $eval = /\beval\s*\(?\s*(MIME::Base64::decode(_base64)?|decode_base64|unpack\s*\(?\s*["']u\*?["']\s*,|pack\s*\(?\s*["']H\*?["']\s*,|(Compress::Zlib::)?(uncompress|memGunzip))\s*\(?\s*(["']|q[qw]?\s*[\{\(\[|!])[A-Za-z0-9+\/=\r\n\\]{160}/
    condition:
        $eval
}
