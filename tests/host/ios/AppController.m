// Test double of the iOS host's AppController: records each class method it is sent (with
// its dictionary, if any) and answers. It has no showFeedBack, so that call fails.
#import <Foundation/Foundation.h>

#include <string.h>

#include "AppControllerLog.h"

static NSMutableArray* recordedCalls = nil;
static char takenCalls[8192];

static void record(NSString* selector, NSDictionary* args) {
    if (!recordedCalls) recordedCalls = [[NSMutableArray alloc] init];
    NSMutableString* line = [NSMutableString stringWithString:selector];
    if (args) {
        NSArray* keys = [[args allKeys] sortedArrayUsingSelector:@selector(compare:)];
        [line appendString:@" {"];
        NSUInteger i;
        for (i = 0; i < [keys count]; ++i) {
            id key = [keys objectAtIndex:i];
            if (i > 0) [line appendString:@", "];
            [line appendFormat:@"%@=%@", key, [args objectForKey:key]];
        }
        [line appendString:@"}"];
    }
    [recordedCalls addObject:line];
}

@interface AppController : NSObject
@end

@implementation AppController

+ (NSDictionary*)getImei {
    record(@"getImei", nil);
    return
        [NSDictionary dictionaryWithObjectsAndKeys:@"IOS-IMEI-1", @"imei", @"test", @"model", nil];
}

+ (void)showToast:(NSDictionary*)args {
    record(@"showToast:", args);
}

+ (void)share {
    record(@"share", nil);
}

+ (void)showcut {
    record(@"showcut", nil);
}

// Selectors of the double only, for the bridge's own cases.

+ (NSDictionary*)echo:(NSDictionary*)args {
    record(@"echo:", args);
    return args;
}

+ (NSString*)answerText {
    return @"from objc";
}

+ (NSNumber*)answerNumber {
    return [NSNumber numberWithInt:42];
}

+ (id)answerNil {
    return nil;
}

+ (void)explode {
    [NSException raise:@"HostRefused" format:@"exploded on purpose"];
}

@end

const char* appControllerTakeCalls(void) {
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    NSString* all = recordedCalls ? [recordedCalls componentsJoinedByString:@"\n"] : @"";
    strncpy(takenCalls, [all UTF8String], sizeof takenCalls - 1);
    takenCalls[sizeof takenCalls - 1] = '\0';
    [recordedCalls removeAllObjects];
    [pool drain];
    return takenCalls;
}
