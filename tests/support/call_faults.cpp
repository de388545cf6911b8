/*
 * Keeps the single plan that the fault helpers share and counts matching calls down, so that only
 * the nth call on a matching path hits.
 */
#include "support/call_faults.h"

namespace call_faults_detail {

Plan& Current() {
    static Plan plan;
    return plan;
}

bool EndsWithSuffix(const std::string& path) {
    return path.ends_with(Current().suffix);
}

bool Hit(const std::string& path) {
    // Once `left` reaches zero no later call hits, and Delivered then reports true.
    return EndsWithSuffix(path) && Current().left > 0 && --Current().left == 0;
}

}  // namespace call_faults_detail

bool FailingCallOnFile::Delivered() {
    return call_faults_detail::Current().left == 0;
}
