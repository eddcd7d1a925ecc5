<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>AuthGateView</name>
    <message>
        <source>Zorvath</source>
        <translation>Zorvath</translation>
    </message>
</context>
<context>
    <name>AuthManager</name>
    <message>
        <source>Too many login attempts, please try again later</source>
        <translation>登录尝试次数过多，请稍后再试</translation>
    </message>
    <message>
        <source>Unable to connect to login service: %1</source>
        <translation>无法连接到登录服务：%1</translation>
    </message>
    <message>
        <source>Login service error (HTTP %1), please try again later</source>
        <translation>登录服务出错（HTTP %1），请稍后再试</translation>
    </message>
    <message>
        <source>Login service returned invalid data</source>
        <translation>登录服务返回了无效数据</translation>
    </message>
</context>
<context>
    <name>BrandTextView</name>
    <message>
        <source>Zor</source>
        <translation>Zor</translation>
    </message>
    <message>
        <source>Vath</source>
        <translation>Vath</translation>
    </message>
</context>
<context>
    <name>ChatViewModel</name>
    <message>
        <source>Task started over an hour ago and result is no longer recoverable. Please re-send.</source>
        <translation>任务开始已超过一小时，结果已无法恢复。请重新发送。</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>失败</translation>
    </message>
    <message>
        <source>Connection was interrupted. The response may be incomplete.</source>
        <translation>连接已中断，回复可能不完整。</translation>
    </message>
    <message>
        <source>The task timed out and has been terminated. You can try again or switch to another agent.</source>
        <translation>任务超时，已被终止。你可以重试，或切换到其他智能体。</translation>
    </message>
    <message>
        <source>Failed to send message. Please try again.</source>
        <translation>消息发送失败，请重试。</translation>
    </message>
    <message>
        <source>✅ Background task from **%1** completed</source>
        <translation>✅ 来自 **%1** 的后台任务已完成</translation>
    </message>
    <message>
        <source>⚠️ Background task from **%1** timed out</source>
        <translation>⚠️ 来自 **%1** 的后台任务已超时</translation>
    </message>
    <message>
        <source>⏳ Task running in background...</source>
        <translation>⏳ 任务正在后台运行...</translation>
    </message>
</context>
<context>
    <name>ConfigFileError</name>
    <message>
        <source>The configuration file %1 could not be read (%2). It was left unchanged; fix or remove it and try again.</source>
        <translation>无法读取配置文件 %1（%2）。文件未作改动；请修复或删除后重试。</translation>
    </message>
    <message>
        <source>The folder of %1 does not exist.</source>
        <translation>%1 所在的文件夹不存在。</translation>
    </message>
    <message>
        <source>The configuration file %1 could not be written: %2</source>
        <translation>无法写入配置文件 %1：%2</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>Zorvath</source>
        <translation>Zorvath</translation>
    </message>
</context>
<context>
    <name>MenuBarPopoverView</name>
    <message>
        <source>Orvane</source>
        <translation>Orvane</translation>
    </message>
</context>
<context>
    <name>UnifiedSearchField</name>
    <message>
        <source>Clear search</source>
        <translation>清除搜索</translation>
    </message>
</context>
<context>
    <name>WorkStatusHeader</name>
    <message>
        <source>Cancelling</source>
        <translation>正在取消</translation>
    </message>
    <message>
        <source>Reconnecting (%1/%2)</source>
        <translation>正在重新连接 (%1/%2)</translation>
    </message>
    <message>
        <source>Response recovery unavailable</source>
        <translation>无法恢复回复</translation>
    </message>
    <message>
        <source>Connection lost</source>
        <translation>连接已断开</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>正在连接</translation>
    </message>
    <message>
        <source>Restoring response</source>
        <translation>正在恢复回复</translation>
    </message>
    <message>
        <source>%1s</source>
        <translation>%1秒</translation>
    </message>
    <message>
        <source>%1m %2s</source>
        <translation>%1分 %2秒</translation>
    </message>
    <message>
        <source>Working</source>
        <translation>工作中</translation>
    </message>
    <message>
        <source>Working for %1</source>
        <translation>已工作 %1</translation>
    </message>
    <message>
        <source>Worked for %1</source>
        <translation>工作了 %1</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
</context>
<context>
    <name>InlineAudioPlayer</name>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
</context>
<context>
    <name>InlineVideoPlayer</name>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
</context>
<context>
    <name>ChatBubble</name>
    <message>
        <source>复制</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>已复制</source>
        <translation>已复制</translation>
    </message>
    <message>
        <source>渲染复杂内容</source>
        <translation>渲染复杂内容</translation>
    </message>
    <message>
        <source>跨段选择文本</source>
        <translation>跨段选择文本</translation>
    </message>
    <message>
        <source>退出跨段选择</source>
        <translation>退出跨段选择</translation>
    </message>
    <message>
        <source>编辑重发</source>
        <translation>编辑重发</translation>
    </message>
</context>
<context>
    <name>GlobalSessionSearchOverlay</name>
    <message>
        <source>Search chats</source>
        <translation>搜索对话</translation>
    </message>
    <message>
        <source>Search results</source>
        <translation>搜索结果</translation>
    </message>
    <message>
        <source>Recent chats</source>
        <translation>最近的对话</translation>
    </message>
    <message>
        <source>No matches</source>
        <translation>没有匹配项</translation>
    </message>
    <message>
        <source>New chat</source>
        <translation>新对话</translation>
    </message>
</context>
<context>
    <name>SessionRenameOverlay</name>
    <message>
        <source>Rename chat</source>
        <translation>重命名对话</translation>
    </message>
    <message>
        <source>Keep it short and recognizable</source>
        <translation>简短且易于辨认</translation>
    </message>
    <message>
        <source>Chat name</source>
        <translation>对话名称</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
</context>
<context>
    <name>SidebarAgentSection</name>
    <message>
        <source>Agent</source>
        <translation>智能体</translation>
    </message>
    <message>
        <source>No agents yet</source>
        <translation>还没有智能体</translation>
    </message>
</context>
<context>
    <name>SidebarView</name>
    <message>
        <source>New chat</source>
        <translation>新对话</translation>
    </message>
    <message>
        <source>Search chats</source>
        <translation>搜索对话</translation>
    </message>
    <message>
        <source>Skills</source>
        <translation>技能</translation>
    </message>
    <message>
        <source>Plugins</source>
        <translation>插件</translation>
    </message>
    <message>
        <source>Automation</source>
        <translation>自动化</translation>
    </message>
    <message>
        <source>AgentsMarket</source>
        <translation>智能体市场</translation>
    </message>
</context>
<context>
    <name>CreateAgentOverlay</name>
    <message>
        <source>New agent</source>
        <translation>新建智能体</translation>
    </message>
    <message>
        <source>Agent ID</source>
        <translation>智能体 ID</translation>
    </message>
    <message>
        <source>Letters, digits, - and _, up to 64 characters</source>
        <translation>字母、数字、- 和 _，最多 64 个字符</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>创建</translation>
    </message>
</context>
<context>
    <name>ChatComposerSlot</name>
    <message>
        <source>Message</source>
        <translation>消息</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>发送</translation>
    </message>
</context>
<context>
    <name>ChatView</name>
    <message>
        <source>回滚失败</source>
        <translation>回滚失败</translation>
    </message>
    <message>
        <source>好</source>
        <translation>好</translation>
    </message>
</context>
<context>
    <name>ChatEmptySurface</name>
    <message>
        <source>What should we build today?</source>
        <translation>今天想构建点什么？</translation>
    </message>
</context>
<context>
    <name>TerminalPanelView</name>
    <message>
        <source>Close terminal</source>
        <translation>关闭终端</translation>
    </message>
</context>
</TS>
