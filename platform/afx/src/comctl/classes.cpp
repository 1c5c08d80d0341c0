// The common control classes.
#include "../user/internal.h"

namespace afx::detail {

void RegisterCommonControlClasses() {}

}  // namespace afx::detail
