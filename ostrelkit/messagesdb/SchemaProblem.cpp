/*
 * Words one schema gap for display, as a column or whole table.
 */
#include "ostrelkit/messagesdb/SchemaProblem.h"

namespace ostrel {

std::string SchemaProblem::description() const
{
    return column ? table + "." + *column : table + " (missing table)";
}

}  // namespace ostrel
