// The Clock namespace of the built-in library. Every value is read afresh, both as a call
// (Clock.Hour(), arguments ignored) and as a property (Clock.Hour).
#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicRuntime.hpp"
#include "Library/BasicClock.hpp"

namespace {

template <BasicClock::Member member> BasicValue clockValue(BasicRuntime&)
{
    // The clock is read afresh on every evaluation. The variant holds either a double, returned as
    // a number, or a string, returned as text.
    const BasicClock::Value value = BasicClock::value(member, BasicClock::now());
    if (const double* number = std::get_if<double>(&value)) return BasicValue::number(*number);
    return BasicValue::text(std::get<std::string>(value));
}

// The call form ignores its arguments and gives the same value as the property form.
template <BasicClock::Member member> BasicValue clockMember(BasicRuntime& runtime, const BasicBuiltinCall&)
{
    return clockValue<member>(runtime);
}

// Registers the same value as both a callable member and a property getter under one name.
template <BasicClock::Member member> void addClockValue(BasicBuiltinTable& table, std::string_view name)
{
    table.addMember(name, clockMember<member>);
    table.addPropertyGetter(name, clockValue<member>);
}

} // namespace

void registerClockBuiltins(BasicBuiltinTable& table)
{
    using M = BasicClock::Member;
    // Each line ties one clock member to its dotted name.
    addClockValue<M::year>(table, "Clock.Year");
    addClockValue<M::month>(table, "Clock.Month");
    addClockValue<M::day>(table, "Clock.Day");
    addClockValue<M::hour>(table, "Clock.Hour");
    addClockValue<M::minute>(table, "Clock.Minute");
    addClockValue<M::second>(table, "Clock.Second");
    addClockValue<M::millisecond>(table, "Clock.Millisecond");
    addClockValue<M::monthName>(table, "Clock.MonthName");
    addClockValue<M::weekDay>(table, "Clock.WeekDay");
    addClockValue<M::dayOfWeek>(table, "Clock.DayOfWeek");
    addClockValue<M::elapsedMilliseconds>(table, "Clock.ElapsedMilliseconds");
    addClockValue<M::date>(table, "Clock.Date");
    addClockValue<M::time>(table, "Clock.Time");
}
