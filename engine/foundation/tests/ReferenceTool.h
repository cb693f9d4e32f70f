#pragma once

#include <string>
#include <vector>

// Runs the outside programs that give the reference answers in tests.
namespace ReferenceTool {

// The full path of a program on PATH; records a test failure naming the
// program and returns an empty text when it is not installed.
std::string requireTool(const char *name);

// Runs the program with the arguments (the first is the program), feeds it
// the input on standard input and returns its standard output.  A program that
// fails to start, times out or exits non-zero records a test failure.
std::string runTool(const std::vector<std::string> &command, const std::string &input = std::string());

} // namespace ReferenceTool
