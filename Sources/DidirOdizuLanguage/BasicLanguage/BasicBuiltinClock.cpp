// The Clock namespace of the built-in library: the call forms (Clock.Hour()). They read the
// clock afresh on every call and ignore any arguments; the property forms are registered
// with the other built-in properties.
#include "BasicLanguage/BasicBuiltinDispatcher.hpp"
#include "BasicLanguage/BasicClock.hpp"
#include "BasicLanguage/BasicRuntime.hpp"

namespace {

template <BasicClock::Member member>
BasicValue clockMember(BasicRuntime&, const BasicBuiltinCall&) {
    const BasicClock::Value value = BasicClock::value(member, BasicClock::now());
    if (const double* number = std::get_if<double>(&value)) return BasicValue::number(*number);
    return BasicValue::text(std::get<std::string>(value));
}

} // namespace

void registerClockBuiltins(BasicBuiltinTable& table) {
    using M = BasicClock::Member;
    table.addMember("Clock.Year", clockMember<M::year>);
    table.addMember("Clock.Month", clockMember<M::month>);
    table.addMember("Clock.Day", clockMember<M::day>);
    table.addMember("Clock.Hour", clockMember<M::hour>);
    table.addMember("Clock.Minute", clockMember<M::minute>);
    table.addMember("Clock.Second", clockMember<M::second>);
    table.addMember("Clock.Millisecond", clockMember<M::millisecond>);
    table.addMember("Clock.MonthName", clockMember<M::monthName>);
    table.addMember("Clock.WeekDay", clockMember<M::weekDay>);
    table.addMember("Clock.DayOfWeek", clockMember<M::dayOfWeek>);
    table.addMember("Clock.ElapsedMilliseconds", clockMember<M::elapsedMilliseconds>);
    table.addMember("Clock.Date", clockMember<M::date>);
    table.addMember("Clock.Time", clockMember<M::time>);
}
