// The rank client's answers: any body (up to a mebibyte, deeply nested or not) gives the
// values of an operation or one short reason, for each kind of answer, and the rank text
// never runs past the text.
#include "FuzzSupport.h"

#include "orvendel/rank/RankAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::quietConsole();
    const std::string body = fuzzing::bytes(data, size);
    for (auto kind : {orvendel::RankAnswerKind::Scores, orvendel::RankAnswerKind::List,
                      orvendel::RankAnswerKind::UserRank}) {
        auto answer = orvendel::parseRankAnswer(body, kind);
        if (!answer.ok && answer.error.empty()) fuzzing::broken("a refusal without a reason");
        // The reason goes into one log line: it names a bad value, never prints it whole.
        if (answer.error.size() > 512) fuzzing::broken("a reason longer than a line");
        if (answer.ok && kind == orvendel::RankAnswerKind::List &&
            !answer.extras.dataList.is_array())
            fuzzing::broken("a list answer without a list");
    }
    std::string text = orvendel::rankText(body);
    if (text.size() > body.size() || body.compare(0, text.size(), text) != 0)
        fuzzing::broken("a rank text that is not a start of the value");
    return 0;
}
