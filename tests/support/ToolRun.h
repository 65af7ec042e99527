// qbxtool run as a user runs it, through a shell: what it printed on each
// stream and the status it ended with.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/QbxWriter.h"

namespace qbx::testing {

struct ToolResult {
    int status = -1;  // -1 when killed by a signal
    std::string out, err;
};

// `arg` quoted for the shell.
inline std::string ShellQuoted(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs `tool` with `args`, standard error going through `errFile`. `locale`,
// when given, is the one it runs in; `seconds`, when given, is how long it
// may take: a hang then ends in a kill (status -1 or 137) instead of
// stopping the test run.
inline ToolResult RunTool(const std::string& tool, const std::vector<std::string>& args, const std::string& errFile,
                          const std::string& locale = "", int seconds = 0) {
    std::string cmd = seconds > 0 ? "timeout -s KILL " + std::to_string(seconds) + " " : "";
    cmd += locale.empty() ? "" : "env LC_ALL=" + ShellQuoted(locale) + " LANG=" + ShellQuoted(locale) + " ";
    cmd += ShellQuoted(tool);
    for (const std::string& a : args) cmd += " " + ShellQuoted(a);
    cmd += " 2>" + ShellQuoted(errFile);
    ToolResult r;
    std::FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
    const int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = ReadFileBytes(errFile);
    return r;
}

}  // namespace qbx::testing
