#pragma once
// Runs program text on a BasicRuntime directly: parse, build a record, execute.
#include "Core/BasicDiagnostic.hpp"
#include "Core/BasicLanguageError.hpp"
#include "Core/BasicParser.hpp"
#include "Core/BasicRuntime.hpp"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <pthread.h>
#include <string>
#include <vector>

struct RuntimeRun {
    std::unique_ptr<BasicRuntime> runtime = std::make_unique<BasicRuntime>();
    BasicStatementList program;
    std::vector<BasicTextWindowEvent> textEvents;
    std::vector<BasicGraphicsEvent> graphicsEvents;
    std::deque<std::optional<std::string>> inputLines;
    std::vector<std::string> prompts;
    std::optional<BasicLanguageError> error;

    RuntimeRun()
    {
        runtime->textWindowHandler = [this](const BasicTextWindowEvent& event) { textEvents.push_back(event); };
        runtime->graphicsWindowHandler = [this](const BasicGraphicsEvent& event) { graphicsEvents.push_back(event); };
        runtime->inputProvider = [this](const std::string& prompt) -> std::optional<std::string> {
            prompts.push_back(prompt);
            if (inputLines.empty()) return std::nullopt;
            auto line = inputLines.front();
            inputLines.pop_front();
            return line;
        };
    }

    // Parses and executes; a language error is kept in `error`. Returns the output.
    const std::string& run(std::string_view source)
    {
        program = BasicParser::parseSource(source, BasicSourceName("Main.sb"));
        return execute();
    }

    // Executes the program parsed before.
    const std::string& execute()
    {
        try {
            runtime->execute(program);
        } catch (const BasicLanguageError& thrown) {
            error = thrown;
        }
        return runtime->output;
    }

    std::string errorMessage() const { return error ? error->message : std::string(); }
    std::string report() const { return error ? BasicDiagnostic::fromError(*error).description() : std::string(); }
};

// Output of a program, or "error: <message>" when it failed.
inline std::string runProgram(std::string_view source)
{
    RuntimeRun run;
    run.run(source);
    return run.error ? run.runtime->output + "error: " + run.error->message : run.runtime->output;
}

// Runs `work` on a new thread with the given stack size and waits for it.
inline void runOnThreadWithStack(std::size_t stackBytes, std::function<void()> work)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    auto trampoline = [](void* argument) -> void* {
        (*static_cast<std::function<void()>*>(argument))();
        return nullptr;
    };
    pthread_create(&thread, &attributes, trampoline, &work);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}
