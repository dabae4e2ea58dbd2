#pragma once

#include <string>

// A small desk calculator for the numbers of XML documents: + - * /, parentheses, unary
// minus, numbers such as 2.5, .5 or 1e3, and names ("w=200; (w-20)/2"). Statements are
// separated by ";" or a line end. Names keep their values from one call to the next,
// process-wide; a name never assigned reads as 0; "pi" and "e" are set on every run.
//
// Each value passes through a six-significant-digit print, so 1234567 comes back as
// 1234570. Errors are reported on standard error, and the statement is skipped.

// The first statement's value; 0 when no statement gives one (an empty text, an error).
// Safe to call from several threads: calls take turns.
double calculate(const std::string& text);

// The driver as a command: with argc 2 it evaluates argv[1], with argc 1 standard input,
// printing each value on its own line to standard output. Answers the number of errors;
// any other argc answers 1.
int desk_calculator(int argc, const char* const* argv);
