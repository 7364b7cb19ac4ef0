// The master's answers of a request, taken one at a time as its questions
// come, for the consultations and for the dialog of applying effects alike.
// What was taken goes back to the page as the answers it keeps; a bad
// answer stops the taking and leaves a message.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zedul::web {

class AnswerQueue {
public:
    explicit AnswerQueue(std::vector<std::string> words) : words_(std::move(words)) {}
    explicit AnswerQueue(const std::vector<std::string_view>& words) : words_(words.begin(), words.end()) {}

    const std::vector<std::string>& taken() const { return taken_; }
    const std::string& error() const { return error_; }

protected:
    // The next answer, if any is left.
    std::optional<std::string> next()
    {
        if (next_ >= words_.size()) {
            return std::nullopt;
        }
        return words_[next_++];
    }

    std::vector<std::string> taken_;
    std::string error_;

private:
    std::vector<std::string> words_;
    std::size_t next_ = 0;
};

}  // namespace zedul::web
