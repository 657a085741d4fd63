// Runs an NSInvocation and catches any Objective-C exception it raises. It lives in plain
// Objective-C because GCC's Objective-C++ cannot catch Objective-C exceptions with the GNU
// runtime (its C++ personality routine trips over them); clang on Apple is happy either way.
#pragma once

#import <Foundation/Foundation.h>

#ifdef __cplusplus
extern "C" {
#endif

// Invokes `invocation`. Returns nil when it returned normally, otherwise a retained text
// "name: reason" describing what was raised (the caller releases it).
NSString* plimzoInvokeGuarded(NSInvocation* invocation);

#ifdef __cplusplus
}
#endif
