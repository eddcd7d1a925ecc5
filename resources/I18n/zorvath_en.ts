<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
    <context>
        <name>ChatBubble</name>
        <message>
            <source>复制</source>
            <translation>Copy</translation>
        </message>
        <message>
            <source>已复制</source>
            <translation>Copied</translation>
        </message>
        <message>
            <source>渲染复杂内容</source>
            <translation>Render rich content</translation>
        </message>
        <message>
            <source>跨段选择文本</source>
            <translation>Select text across blocks</translation>
        </message>
        <message>
            <source>退出跨段选择</source>
            <translation>Exit cross-block selection</translation>
        </message>
        <message>
            <source>编辑重发</source>
            <translation>Edit and resend</translation>
        </message>
    </context>
    <context>
        <name>RewindFailedAlert</name>
        <message>
            <source>回滚失败</source>
            <translation>Rewind failed</translation>
        </message>
        <message>
            <source>好</source>
            <translation>OK</translation>
        </message>
    </context>
    <context>
        <name>PendingComposerQueueView</name>
        <message>
            <source>发送这条</source>
            <translation>Send this one</translation>
        </message>
        <message>
            <source>编辑待发送内容</source>
            <translation>Edit queued message</translation>
        </message>
        <message>
            <source>删除待发送内容</source>
            <translation>Delete queued message</translation>
        </message>
    </context>
    <context>
        <name>SessionDetailsPanel</name>
        <message>
            <source>详情</source>
            <translation>Details</translation>
        </message>
        <message>
            <source>记录</source>
            <translation>Activity</translation>
        </message>
        <message>
            <source>工具</source>
            <translation>Tools</translation>
        </message>
        <message>
            <source>消息</source>
            <translation>Messages</translation>
        </message>
        <message>
            <source>时长</source>
            <translation>Uptime</translation>
        </message>
    </context>
</TS>
