#pragma once

// A task's state, stored as the list item's image index into bitmap 132's
// pictures: a page, a green arrow, a green check mark, a red cross.
enum TaskState : int {
    Pending = 0,
    Converting = 1,
    Done = 2,
    Failed = 3,
};
