#pragma once

#include "banklevel.h"

#include <string>
#include <vector>

// The factory bank's sounds as they are written down: each program a list of rows named as
// the instrument names them, with a value given as the row's display text or as its number.
//
//   program "Warm Pad" Pad            a program, its name and its category
//   program "Warm Pad 2" Pad like "Warm Pad"
//                                     starts from an earlier program's rows
//   part 2                            the rows below belong to part 2 (part 1 after "program")
//   multi                             the rows below are the program's multi rows
//   quiet 4                           the program is meant to sit 4 LU below the bank's loudness
//   centred                           the program stays in the middle whatever its category
//   percussive 28.5                   a pluck, stab or drum that keeps this attack (dB, the
//                                     peak above the level 150-220 ms later), judged as struck
//   slow                              its attack outlasts a struck note: judged on held notes
//   sub                               a sub bass, whose bound is on the power below 30 Hz
//   F1 Cutoff: 72                     a row and its value
//   Osc 1 Shape: Saw
//   # ...                             a comment
struct BankSourceRow
{
    std::string file;
    int line = 0;
    int part = 0; // -1 for the multi rows
    std::string row;
    std::string value;
};

struct BankSourceProgram
{
    std::string file;
    int line = 0;
    std::string name;
    std::string category;
    double quiet = 0.0;              // LU below the bank's reference loudness the program is meant to sit
    bool centred = false;            // meant to stay in the middle, wide as its category may be
    double percussive = 0.0;         // the attack it keeps, dB; 0 for a sound that is not struck
    bool slow = false;               // its attack outlasts the notes of a repeated phrase
    bool sub = false;                // a sub bass
    std::vector<BankSourceRow> rows; // an earlier program's rows first where it is "like" one
};

// Appends the programs of one source file; false with a message naming the file and line.
bool readBankSource(const std::string& path, std::vector<BankSourceProgram>& programs, std::string& error);

// What the program's source allows or asks of it beyond the bank's bounds.
LevelAllowance allowanceOf(const BankSourceProgram& program);
