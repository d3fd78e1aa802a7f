#pragma once
// How long a test waits for an event it needs (a signal, a window, a file, a state) before it fails.
// Such an event takes well under a second on an idle machine, so this is ample for one ten times slower,
// such as a build server that other work keeps busy. A wait ends as soon as its event comes: a passing
// test never pays for the deadline, and only a failing one waits it out.
constexpr int EventDeadlineMs = 30000;
