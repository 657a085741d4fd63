// The host class the game's iOS bridge calls: class methods only, named by the selectors of
// README.md, with NSString keys and values in the dictionaries.
#import <Foundation/Foundation.h>

@interface AppController : NSObject
// A short notice; `args[@"content"]` is its text.
+ (void)showToast:(NSDictionary*)args;
// `@{@"imei": identifier}`: the device identifier the rank service knows the player by.
+ (NSDictionary*)getImei;
// An interstitial advert; this app has none.
+ (void)showcut;
// Shares the app's own text.
+ (void)share;
// Opens feedback; answers what the console shows.
+ (NSDictionary*)showFeedBack;
@end
