/*
 * Passes the command line without the program name to RunDataDump and returns its status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/datadump/DataDump.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunDataDump(args, std::cout, std::cerr);
}
