#pragma once

// How the conversion code and the batch commands speak to the user. The
// Windows program answers with a modal message box (exclamation icon, the
// executable's name as caption); the command-line converter prints the text;
// tests record it and return a scripted answer.

enum MessageButtons { ButtonsOk, ButtonsYesNo };

// Same numbers as the Win32 IDOK, IDYES and IDNO, so a message box's result
// passes through unchanged.
enum MessageAnswer { AnswerOk = 1, AnswerYes = 6, AnswerNo = 7 };

class IUserMessages {
public:
    // Shows `text` and waits for the answer; returns a MessageAnswer.
    virtual int ShowMessage(const char* text, MessageButtons buttons) = 0;

protected:
    ~IUserMessages() = default;
};
