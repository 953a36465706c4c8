// Clock and Math properties.
#include "BasicLanguage/BasicBuiltinDispatcher.hpp"
#include "BasicLanguage/BasicClock.hpp"
#include "BasicLanguage/BasicMathMembers.hpp"
#include "BasicLanguage/BasicRuntime.hpp"
#include "BasicLanguage/BasicSmallObjectBuiltins.hpp"

namespace {

// Reads the clock again on each property read. A numeric member becomes a number, and any other
// becomes text.
template <BasicClock::Member member>
BasicValue clockValue(BasicRuntime&)
{
    // The value holds either a double or a string; the string branch below takes whatever is not a
    // number.
    const BasicClock::Value value = BasicClock::value(member, BasicClock::now());
    if (const double* number = std::get_if<double>(&value)) return BasicValue::number(*number);
    return BasicValue::text(std::get<std::string>(value));
}

} // namespace

// Registers the same Clock members as the call forms, so that a property read and a call give the
// same kind of value.
void registerClockPropertyBuiltins(BasicBuiltinTable& table)
{
    using M = BasicClock::Member;
    table.addPropertyGetter("Clock.Year", clockValue<M::year>);
    table.addPropertyGetter("Clock.Month", clockValue<M::month>);
    table.addPropertyGetter("Clock.MonthName", clockValue<M::monthName>);
    table.addPropertyGetter("Clock.Day", clockValue<M::day>);
    table.addPropertyGetter("Clock.WeekDay", clockValue<M::weekDay>);
    table.addPropertyGetter("Clock.DayOfWeek", clockValue<M::dayOfWeek>);
    table.addPropertyGetter("Clock.Hour", clockValue<M::hour>);
    table.addPropertyGetter("Clock.Minute", clockValue<M::minute>);
    table.addPropertyGetter("Clock.Second", clockValue<M::second>);
    table.addPropertyGetter("Clock.Millisecond", clockValue<M::millisecond>);
    table.addPropertyGetter("Clock.ElapsedMilliseconds", clockValue<M::elapsedMilliseconds>);
    table.addPropertyGetter("Clock.Date", clockValue<M::date>);
    table.addPropertyGetter("Clock.Time", clockValue<M::time>);

    table.addPropertyGetter("Math.Pi", [](BasicRuntime&) { return BasicValue::number(BasicMathMembers::pi); });
    // Math.E is a literal constant, while Math.Pi comes from BasicMathMembers.
    table.addPropertyGetter("Math.E", [](BasicRuntime&) { return BasicValue::number(2.718281828459045); });
}
