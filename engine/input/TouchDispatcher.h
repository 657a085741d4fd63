// Touch dispatch, front-most first.
//
// A touch-began goes to the visible handler nodes whose box contains the point, front-most
// (last drawn) first; the first that claims it receives the rest of that touch (moved,
// ended, cancelled) wherever the finger goes, and nothing behind it sees that touch.
// A multi-touch layer receives all the points that changed together in one event. A
// touch-began that such a layer does not claim shuts it out of the rest of the gesture:
// until every finger is up, it receives none of the later events, further fingers included.
#pragma once

#include "engine/input/Touch.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace engine {

class Node;

class TouchDispatcher {
public:
    void dispatch(Node* root, TouchPhase phase, const std::vector<Touch>& touches);
    void dispatchKey(Node* root, Key key, KeyPhase phase);
    // A wheel turn goes to the front-most visible scroll handler under the point.
    void dispatchScroll(Node* root, Vec2 worldPoint, double notches);
    void reset();
    // Fingers down now.
    size_t activeTouches() const { return down_.size(); }

private:
    void began(Node* root, const std::vector<Touch>& touches);
    void continued(TouchPhase phase, const std::vector<Touch>& touches);

    std::map<int, std::weak_ptr<Node>> owner_;  // touch id → claiming node
    std::set<int> down_;                        // every finger down, claimed or not
    std::vector<std::weak_ptr<Node>> shutOut_;  // multi-touch layers out of this gesture
};

}  // namespace engine
