#pragma once
// The stand-in record server as a program: the command line, the database, seeding, the HTTP server and,
// for the tests, the switches on stdin. The first line on stdout is the binary address ("http://…/bin");
// with --test-control every command on stdin is acknowledged by one line on stdout ("ok …" or
// "error …"). Everything for people goes to stderr. SIGTERM and SIGINT end it cleanly.

// Answers the process's exit code.
int RunRecordServer(int argc, char **argv);
