/*
 * Creates the one shared hub on first use and never deletes it.
 */
#include "Workshop/LibraryWorkshopCommands.hpp"

LibraryWorkshopCommandCenter& LibraryWorkshopCommandCenter::defaultCenter()
{
    static LibraryWorkshopCommandCenter* center = new LibraryWorkshopCommandCenter;
    return *center;
}
