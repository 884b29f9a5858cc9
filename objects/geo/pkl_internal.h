// Program-wide state of the plot-body lists.
#pragma once
#include <cstdint>

struct ListNode;

struct PklState {
    ListNode* lists;  // PKL*, newest first
    int count;
    int next_id;
    ListNode* add_listeners;  // PklListener, newest first
    ListNode* remove_listeners;
    int manager_refresh;  // lay the manager out again after reordering
    int refresh;          // ... after additions and removals
    int plot_limit;       // start value of the plotting countdown
};

extern PklState pkl_state;
