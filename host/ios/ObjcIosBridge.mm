// Written for manual reference counting and without literals, so that both Apple's clang
// and GCC's Objective-C++ (GNUstep on Linux) build it.
#include "host/ios/ObjcIosBridge.h"

#include "host/IosAnswerText.h"
#include "host/ios/InvocationGuard.h"

#import <Foundation/Foundation.h>

#include <cstring>

namespace host {

namespace {

NSString* toNs(const std::string& text) {
    NSString* s = [[NSString alloc] initWithBytes:text.data()
                                           length:text.size()
                                         encoding:NSUTF8StringEncoding];
    // Bytes that are not UTF-8 give nil; the host still gets a string.
    if (!s) return [NSString string];
    return [s autorelease];
}

std::string fromNs(id value) {
    if (!value) return {};
    NSString* text =
        [value isKindOfClass:[NSString class]] ? (NSString*)value : [value description];
    const char* utf8 = [text UTF8String];
    return utf8 ? std::string(utf8) : std::string();
}

NSDictionary* toNsDictionary(const IosDictionary& args) {
    NSMutableDictionary* dictionary = [NSMutableDictionary dictionaryWithCapacity:args.size()];
    for (const auto& [key, value] : args) [dictionary setObject:toNs(value) forKey:toNs(key)];
    return dictionary;
}

void readAnswer(id answer, IosResult& result) {
    if (!answer) return;
    if ([answer isKindOfClass:[NSDictionary class]]) {
        NSDictionary* dictionary = (NSDictionary*)answer;
        NSEnumerator* keys = [dictionary keyEnumerator];
        id key;
        while ((key = [keys nextObject])) {
            result.answer[fromNs(key)] = fromNs([dictionary objectForKey:key]);
        }
        result.text = iosAnswerText(result.answer);
    } else if ([answer isKindOfClass:[NSNumber class]]) {
        result.text = fromNs([(NSNumber*)answer stringValue]);
    } else {
        result.text = fromNs(answer);
    }
}

// The call itself; runs inside the caller's autorelease pool.
void invoke(const std::string& className, const std::string& selector,
            const std::optional<IosDictionary>& args, IosResult& result) {
    Class hostClass = NSClassFromString(toNs(className));
    if (!hostClass) {
        result.error = "class not found: " + className;
        return;
    }
    // One dictionary argument means one colon at the end of the selector.
    std::string name = selector;
    if (args && (name.empty() || name.back() != ':')) name += ':';
    SEL sel = NSSelectorFromString(toNs(name));
    if (!sel || ![hostClass respondsToSelector:sel]) {
        result.error = "selector not found: " + className + " " + name;
        return;
    }
    NSMethodSignature* signature = [hostClass methodSignatureForSelector:sel];
    NSUInteger wanted = args ? 3 : 2;  // self and _cmd come first
    if (!signature || [signature numberOfArguments] != wanted) {
        result.error = "selector takes other arguments: " + className + " " + name;
        return;
    }
    NSInvocation* invocation = [NSInvocation invocationWithMethodSignature:signature];
    [invocation setTarget:hostClass];
    [invocation setSelector:sel];
    NSDictionary* dictionary = nil;
    if (args) {
        dictionary = toNsDictionary(*args);
        [invocation setArgument:&dictionary atIndex:2];
    }
    NSString* raised = plimzoInvokeGuarded(invocation);
    if (raised) {
        result.error = fromNs(raised);
        [raised release];
        return;
    }

    const char* returnType = [signature methodReturnType];
    // Type qualifiers (const, oneway, ...) may stand before the type code.
    while (returnType && *returnType && std::strchr("rnNoORV", *returnType)) ++returnType;
    if (returnType && *returnType == '@') {
        id answer = nil;
        [invocation getReturnValue:&answer];
        readAnswer(answer, result);
    }
    result.ok = true;
}

}  // namespace

IosResult ObjcIosBridge::callClassMethod(const std::string& className, const std::string& selector,
                                         const std::optional<IosDictionary>& args) {
    IosResult result;
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    invoke(className, selector, args, result);
    [pool drain];
    return result;
}

}  // namespace host
