#pragma once

// `--walk-report`: the run logs what a walk through the game looks for as it happens: each picture
// the bundle lacks (asked for by name), each key a string table lacks, and each alert with a message
// as it shows (a plain run stays quiet about them).
bool walk_report_requested(int argc, char** argv);
// Installs the reports for the rest of the run.
void walk_report_install();
