/*
 * Hands the command line, as strings, to diagconv::tulmane::run and returns its exit status.
 */
#include "diagconv/Tulmane.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv, argv + argc);
    return diagconv::tulmane::run(args, std::cout, std::cerr);
}
