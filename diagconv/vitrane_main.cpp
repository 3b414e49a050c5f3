/*
 * Hands the command line, as strings, to diagconv::vitrane::run and returns its exit status.
 */
#include "diagconv/Vitrane.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv, argv + argc);
    return diagconv::vitrane::run(args, std::cout, std::cerr);
}
