/*
 * Splits the command line into files to open and program arguments, and keeps the program
 * arguments in a process-wide store for later runs.
 */
#include "Shell/OrvantaCommandLine.hpp"

#include "Shell/EditorDocument.hpp"

OrvantaCommandLine OrvantaCommandLine::parse(const QStringList& arguments)
{
    OrvantaCommandLine result;
    // Everything after the first "--" is passed through as is, including a later "--" and empty
    // strings. Before it, empty arguments are dropped and the rest are standardised: [a.sb, "",
    // --, x, --] gives openPaths [/cwd/a.sb] and programArguments [x, --].
    bool afterSeparator = false;
    for (const QString& argument : arguments) {
        if (afterSeparator)
            result.programArguments.append(argument);
        else if (argument == u"--")
            afterSeparator = true;
        else if (!argument.isEmpty())
            result.openPaths.append(standardizedFilePath(argument));
    }
    return result;
}

namespace {
// A function-local static that stays empty until setProcessProgramArguments is called during
// startup.
QStringList& programArgumentsStorage()
{
    static QStringList arguments;
    return arguments;
}
} // namespace

const QStringList& OrvantaCommandLine::processProgramArguments() { return programArgumentsStorage(); }
void OrvantaCommandLine::setProcessProgramArguments(QStringList arguments)
{
    programArgumentsStorage() = std::move(arguments);
}
