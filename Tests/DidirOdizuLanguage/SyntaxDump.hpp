/*
 * Renders parser syntax trees as compact prefix text so a test can state a whole expected tree on
 * one line. Expressions and statements become parenthesised forms headed by an operator or
 * keyword, and nested bodies are wrapped in square brackets. The three dump overloads call each
 * other recursively through the shared trees. Statement lists join their entries with single
 * spaces.
 */
#pragma once
// Compact text form of syntax trees, so parser tests can state the expected tree in one line.
#include "Core/BasicSyntax.hpp"

#include <sstream>
#include <string>

namespace syntax_dump {

// These forward declarations let the list, expression and statement overloads recurse into each
// other whatever order they are defined in.
inline std::string dump(const BasicExpression& expression);
inline std::string dump(const BasicStatement& statement);

// An empty list renders as the empty string, so an empty body shows as "[]".
inline std::string dump(const BasicStatementList& statements)
{
    std::string out;
    for (const auto& statement : statements) {
        // The separator goes before every entry except the first, so there is no leading or
        // trailing space.
        if (!out.empty()) out += " ";
        out += dump(*statement);
    }
    return out;
}

inline std::string dump(const BasicExpression& expression)
{
    switch (expression.kind) {
    case BasicExpressionKind::number: {
        // The default stream formatting keeps six significant digits, so 1.5 prints as 1.5 and
        // 1234567 prints as 1.23457e+06.
        std::ostringstream out;
        out << expression.as<BasicNumberExpression>().value;
        return out.str();
    }
    case BasicExpressionKind::string: return "\"" + expression.as<BasicStringExpression>().value + "\"";
    // The # prefix keeps boolean literals apart from variables that happen to be named true or
    // false.
    case BasicExpressionKind::boolean: return expression.as<BasicBooleanExpression>().value ? "#true" : "#false";
    // The name is printed as the source spelled it.
    case BasicExpressionKind::variable: return expression.as<BasicVariableExpression>().name.written;
    case BasicExpressionKind::member: {
        const auto& node = expression.as<BasicMemberExpression>();
        return "(. " + dump(*node.base) + " " + node.member.written + ")";
    }
    case BasicExpressionKind::index: {
        const auto& node = expression.as<BasicIndexExpression>();
        return "([] " + dump(*node.base) + " " + dump(*node.index) + ")";
    }
    case BasicExpressionKind::call: {
        const auto& node = expression.as<BasicCallExpression>();
        std::string out = "(call " + dump(*node.callee);
        for (const auto& argument : node.arguments) out += " " + dump(*argument);
        return out + ")";
    }
    case BasicExpressionKind::unary: {
        const auto& node = expression.as<BasicUnaryExpression>();
        return "(" + node.operatorText + " " + dump(*node.operand) + ")";
    }
    case BasicExpressionKind::binary: {
        const auto& node = expression.as<BasicBinaryExpression>();
        return "(" + node.operatorText + " " + dump(*node.left) + " " + dump(*node.right) + ")";
    }
    }
    // This fallback is reached only for a kind that no case above handles.
    return "?";
}

inline std::string dump(const BasicStatement& statement)
{
    switch (statement.kind) {
    case BasicStatementKind::assignment: {
        const auto& node = statement.as<BasicAssignmentStatement>();
        return "(set " + dump(*node.target) + " " + dump(*node.value) + ")";
    }
    case BasicStatementKind::expression:
        return "(expr " + dump(*statement.as<BasicExpressionStatement>().expression) + ")";
    case BasicStatementKind::conditional: {
        const auto& node = statement.as<BasicConditionalStatement>();
        std::string out = "(if";
        // Each condition and its body share one bracket, so else-if chains show their branches in
        // source order, followed by an optional else body.
        for (const auto& branch : node.branches) out += " [" + dump(*branch.condition) + ": " + dump(branch.body) + "]";
        if (node.elseBody) out += " else[" + dump(*node.elseBody) + "]";
        return out + ")";
    }
    case BasicStatementKind::forLoop: {
        const auto& node = statement.as<BasicForLoopStatement>();
        std::string out = "(for " + node.variable.written + " " + dump(*node.start) + " " + dump(*node.end);
        // The step appears only when the source gave one, so a loop without a step stays short.
        if (node.step) out += " step " + dump(*node.step);
        return out + " [" + dump(node.body) + "])";
    }
    case BasicStatementKind::whileLoop: {
        const auto& node = statement.as<BasicWhileLoopStatement>();
        return "(while " + dump(*node.condition) + " [" + dump(node.body) + "])";
    }
    case BasicStatementKind::subroutine: {
        const auto& node = statement.as<BasicSubroutineStatement>();
        std::string out = node.exported ? "(export-sub " : "(sub ";
        out += node.name.written + " (";
        // Parameters are space-separated inside their own parentheses, so a subroutine with no
        // parameters prints "()".
        for (std::size_t i = 0; i < node.parameters.size(); ++i) out += (i ? " " : "") + node.parameters[i].written;
        return out + ") [" + dump(node.body) + "])";
    }
    case BasicStatementKind::exportValue: {
        const auto& node = statement.as<BasicExportValueStatement>();
        return "(export " + node.name.written + " " + dump(*node.value) + ")";
    }
    case BasicStatementKind::module: {
        const auto& node = statement.as<BasicModuleStatement>();
        return "(module " + node.namespaceName + " [" + dump(node.body) + "])";
    }
    case BasicStatementKind::importLibrary: {
        const auto& node = statement.as<BasicImportLibraryStatement>();
        // The import keeps its line:column position, so tests also check where the parser recorded
        // the statement.
        return "(import \"" + node.name + "\" " + std::to_string(node.line) + ":" + std::to_string(node.column) + ")";
    }
    case BasicStatementKind::returnValue: {
        const auto& node = statement.as<BasicReturnStatement>();
        return node.value ? "(return " + dump(*node.value) + ")" : "(return)";
    }
    }
    return "?";
}

} // namespace syntax_dump
