#pragma once

// A task's state, stored as the list item's image index into the
// IDB_STATE_IMAGES pictures: a page, a green arrow, a green check mark, a
// red cross.
enum class TaskState : int {
    Pending = 0,
    Converting = 1,
    Done = 2,
    Failed = 3,
};

// The state's picture: the list item's image index.
constexpr int StateImage(TaskState state) {
    return static_cast<int>(state);
}
