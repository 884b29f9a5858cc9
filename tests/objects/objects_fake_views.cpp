// The fake view registry of the object tests.
#include "objects_fixture.h"

ViewRecord objtest::FakeViews::views[4] = {
    {1, nullptr, 0, 200, 200, 0, 0, 1.0f, 5},
    {2, nullptr, 1, 200, 200, 0, 0, 1.0f, 5},
    {3, nullptr, 2, 200, 200, 0, 0, 1.0f, 5},
    {4, nullptr, 6, 400, 100, 0, 0, 1.0f, 5},
};
