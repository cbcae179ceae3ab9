#pragma once
// The version this build reports: the project's version and a build number, which the build may
// set with QUILLO_VERSION_NAME and QUILLO_BUILD_NUMBER.

#ifndef QUILLO_VERSION_NAME
#define QUILLO_VERSION_NAME "1.0.0"
#endif
#ifndef QUILLO_BUILD_NUMBER
#define QUILLO_BUILD_NUMBER "1"
#endif
