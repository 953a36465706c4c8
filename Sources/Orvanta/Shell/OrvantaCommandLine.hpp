#pragma once
// `Orvanta [FILE.sb…] [-- ARGUMENTS…]`: paths before "--" are open requests, everything after
// it the program arguments of runs.
#include <QStringList>

struct OrvantaCommandLine {
    QStringList openPaths; // absolute, cleaned
    QStringList programArguments;

    // `arguments` without the program's own path.
    static OrvantaCommandLine parse(const QStringList& arguments);

    // The program arguments of this process's command line, for the run flow.
    static const QStringList& processProgramArguments();
    static void setProcessProgramArguments(QStringList arguments);
};
