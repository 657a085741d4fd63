// The rank server's request bodies: any bytes give form fields or one reason; a form that
// reads gives each of its fields once.
#include "FuzzSupport.h"

#include "server/FormBody.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto form = rankserver::FormBody::parse(fuzzing::bytes(data, size), error);
    if (!form) {
        if (error.empty()) fuzzing::broken("a refusal without a reason");
        return 0;
    }
    if (form->size() > size / 2 + 1) fuzzing::broken("more fields than the body can hold");
    return 0;
}
