#pragma once
#include "platform/uDialogs.h"
#include "platform/uOperatorMessage.h"

// What an exchange operation has to tell the operator: the page shows it in
// a message box with one OK button.
using TExchangeMessage = TOperatorMessage;
using TExchangeMessages = TOperatorMessages;

inline void ShowExchangeMessage(const TExchangeMessage& message) { ShowMessage(message); }
