#import "AppController.h"

#import <UIKit/UIKit.h>

static UIViewController* topController(void) {
    UIViewController* top = UIApplication.sharedApplication.keyWindow.rootViewController;
    while (top.presentedViewController) top = top.presentedViewController;
    return top;
}

// The game calls on SDL's thread, which on iOS is the main thread; the UI work is queued there
// anyway, so that it never runs inside the game's frame.
static void onMain(dispatch_block_t block) {
    dispatch_async(dispatch_get_main_queue(), block);
}

@implementation AppController

+ (void)showToast:(NSDictionary*)args {
    NSString* text = [args[@"content"] isKindOfClass:[NSString class]] ? args[@"content"] : @"";
    onMain(^{
      UIAlertController* toast =
          [UIAlertController alertControllerWithTitle:nil
                                              message:text
                                       preferredStyle:UIAlertControllerStyleAlert];
      [topController() presentViewController:toast animated:YES completion:nil];
      dispatch_after(dispatch_time(DISPATCH_TIME_NOW, (int64_t)(1.5 * NSEC_PER_SEC)),
                     dispatch_get_main_queue(), ^{
                       [toast dismissViewControllerAnimated:YES completion:nil];
                     });
    });
}

+ (NSDictionary*)getImei {
    NSString* identifier = UIDevice.currentDevice.identifierForVendor.UUIDString;
    return @{@"imei" : identifier ?: @""};
}

+ (void)showcut {
}

+ (void)share {
    onMain(^{
      UIActivityViewController* sheet =
          [[UIActivityViewController alloc] initWithActivityItems:@[ @"Plimzo" ]
                                            applicationActivities:nil];
      sheet.popoverPresentationController.sourceView = topController().view;
      [topController() presentViewController:sheet animated:YES completion:nil];
    });
}

+ (NSDictionary*)showFeedBack {
    return @{@"feedback" : @"not"};
}

@end
