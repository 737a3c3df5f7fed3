// An intrusive doubly linked list kept in most-recently-used order: the driver's lists of
// per-thread records and of caller bindings. Elements carry `next_` and `prev_` and are
// owned by the list's user; the list only links them.
#pragma once

template <typename T>
class MruList {
public:
    T* First() const { return first_; }

    void PushFront(T* element) {
        element->prev_ = nullptr;
        element->next_ = first_;
        if (first_ != nullptr) {
            first_->prev_ = element;
        } else {
            last_ = element;
        }
        first_ = element;
    }

    // Keeps the neighbours and the ends consistent before the element goes.
    void Unlink(T* element) {
        if (element->prev_ != nullptr) {
            element->prev_->next_ = element->next_;
        } else {
            first_ = element->next_;
        }
        if (element->next_ != nullptr) {
            element->next_->prev_ = element->prev_;
        } else {
            last_ = element->prev_;
        }
        element->next_ = element->prev_ = nullptr;
    }

    // The first element that matches, moved to the front; null when none does.
    template <typename Match>
    T* FindAndRaise(Match match) {
        T* element = first_;
        while (element != nullptr && !match(element)) {
            element = element->next_;
        }
        if (element != nullptr && element != first_) {
            Unlink(element);
            PushFront(element);
        }
        return element;
    }

    // Unlinks every element that matches and hands it to `release`.
    template <typename Match, typename Release>
    void RemoveIf(Match match, Release release) {
        T* element = first_;
        while (element != nullptr) {
            T* next = element->next_;
            if (match(element)) {
                Unlink(element);
                release(element);
            }
            element = next;
        }
    }

private:
    T* first_ = nullptr;
    T* last_ = nullptr;
};
