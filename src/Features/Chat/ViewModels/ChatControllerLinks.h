#pragma once

class ChatComposerState;
class ChatNavigationPort;
class ChatNotices;
class ChatSessionFiles;

// What the chat controller is given of the window that owns it. The three
// ports are required; an absent composer state is made by the controller.
struct ChatControllerLinks
{
    ChatNavigationPort *navigation = nullptr;
    ChatSessionFiles *sessionFiles = nullptr;
    ChatNotices *notices = nullptr;
    ChatComposerState *composer = nullptr;
};
