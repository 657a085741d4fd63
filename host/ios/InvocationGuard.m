#import "host/ios/InvocationGuard.h"

NSString* plimzoInvokeGuarded(NSInvocation* invocation) {
    NSString* failure = nil;
    @try {
        [invocation invoke];
    } @catch (NSException* exception) {
        failure = [[NSString alloc] initWithFormat:@"%@: %@", [exception name], [exception reason]];
    } @catch (id other) {
        failure = [[NSString alloc] initWithFormat:@"objective-c exception: %@", other];
    }
    return failure;
}
