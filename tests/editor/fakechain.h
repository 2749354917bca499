// Stand-ins for the tools of the chain, for tests that start them.
#pragma once

namespace kytest {

// Each tool logs "name|current folder|arg|arg..." and acts by files beside it: NAME.err becomes
// the error file, NAME.out the assembler source, NAME.sleep keeps it running, NAME.delay makes
// it take a second.
inline const char* const kToolScript =
    "dir=$(dirname \"$0\"); tool=$(basename \"$0\")\n"
    "line=\"$tool|$PWD\"; for a in \"$@\"; do line=\"$line|$a\"; done\n"
    // one write per call: two tools started together must not interleave their lines
    "printf '%s\\n' \"$line\" >> \"$dir/calls.log\"\n"
    "[ -f \"$dir/$tool.err\" ] && cp \"$dir/$tool.err\" \"$1.ERR\"\n"
    "[ -f \"$dir/$tool.out\" ] && cp \"$dir/$tool.out\" \"$1.SRC\"\n"
    "[ -f \"$dir/$tool.sleep\" ] && exec sleep 30\n"
    "[ -f \"$dir/$tool.delay\" ] && sleep 1\n"
    "exit 0\n";

}  // namespace kytest
