/*
 * Lower-cases the written text before it is moved into the name, since the move leaves it empty,
 * then interns the lower-cased form.
 */
#include "Foundation/BasicName.hpp"

#include "Foundation/BasicNameTable.hpp"
#include "Foundation/BasicUnicode.hpp"

BasicName BasicName::make(std::string written, bool intern)
{
    BasicName name;
    name.lowercased = BasicUnicode::lowercased(written);
    name.written = std::move(written);
    if (intern) name.id = BasicNameTable::intern(name.lowercased);
    return name;
}
