<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
    <context>
        <name>GatewayConnectError</name>
        <message>
            <source>The gateway sent a challenge larger than the protocol allows.</source>
            <translation>网关发来的质询超出了协议允许的大小。</translation>
        </message>
        <message>
            <source>The gateway kept sending challenges without accepting an answer.</source>
            <translation>网关不断发送质询，却不接受任何应答。</translation>
        </message>
        <message>
            <source>The gateway refused the connection with a reply larger than the protocol allows.</source>
            <translation>网关拒绝了连接，且其答复超出了协议允许的大小。</translation>
        </message>
        <message>
            <source>The gateway on this port is not this app's own: it belongs to another user or another home.</source>
            <translation>此端口上的网关不是本应用自己的：它属于另一个用户或另一个主目录。</translation>
        </message>
    </context>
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
            <source>No response from AI.</source>
            <translation>AI 没有回复。</translation>
        </message>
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
            <source>In the configuration file %1, &quot;%2&quot; is not an object. The file was left unchanged; fix or remove that value and try again.</source>
            <translation>配置文件 %1 中的“%2”不是对象。文件未作改动；请修复或删除该值后重试。</translation>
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
        <name>LogsTabView</name>
        <message>
            <source>Text files (*.txt)</source>
            <translation>文本文件 (*.txt)</translation>
        </message>
    </context>
    <context>
        <name>LogsToolbar</name>
        <message>
            <source>gateway.log</source>
            <translation>gateway.log</translation>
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
        <name>StatusPageViewModel</name>
        <message>
            <source>Status OK</source>
            <translation>状态正常</translation>
        </message>
        <message>
            <source>Warning</source>
            <translation>警告</translation>
        </message>
        <message>
            <source>Over Budget</source>
            <translation>超出预算</translation>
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
            <source>Export Chat Session</source>
            <translation>导出会话</translation>
        </message>
        <message>
            <source>Plain text</source>
            <translation>纯文本</translation>
        </message>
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
        <name>AgentSummaryCard</name>
        <message>
            <source>Default</source>
            <translation>默认</translation>
        </message>
    </context>
    <context>
        <name>SessionDetailsPanel</name>
        <message>
            <source>详情</source>
            <translation>详情</translation>
        </message>
        <message>
            <source>记录</source>
            <translation>记录</translation>
        </message>
        <message>
            <source>工具</source>
            <translation>工具</translation>
        </message>
        <message>
            <source>消息</source>
            <translation>消息</translation>
        </message>
        <message>
            <source>时长</source>
            <translation>时长</translation>
        </message>
        <message>
            <source>Session Details</source>
            <translation>会话详情</translation>
        </message>
        <message>
            <source>Activity</source>
            <translation>活动</translation>
        </message>
        <message>
            <source>Current Agent</source>
            <translation>当前智能体</translation>
        </message>
        <message>
            <source>Model</source>
            <translation>模型</translation>
        </message>
        <message>
            <source>Session Info</source>
            <translation>会话信息</translation>
        </message>
        <message>
            <source>Created</source>
            <translation>创建时间</translation>
        </message>
        <message>
            <source>Messages</source>
            <translation>消息数</translation>
        </message>
        <message>
            <source>Session ID</source>
            <translation>会话 ID</translation>
        </message>
        <message>
            <source>Uptime</source>
            <translation>运行时长</translation>
        </message>
        <message>
            <source>User</source>
            <translation>用户</translation>
        </message>
        <message>
            <source>Assistant</source>
            <translation>助手</translation>
        </message>
    </context>
    <context>
        <name>MarketplaceDivisionSection</name>
        <message>
            <source>(%1)</source>
            <translation>（%1）</translation>
        </message>
    </context>
    <context>
        <name>AppUpdateError</name>
        <message>
            <source>The update service address is not set or not secure.</source>
            <translation>更新服务地址未设置或不安全。</translation>
        </message>
        <message>
            <source>The update information could not be loaded.</source>
            <translation>无法加载更新信息。</translation>
        </message>
        <message>
            <source>The update information could not be read.</source>
            <translation>无法读取更新信息。</translation>
        </message>
        <message>
            <source>This update has no download for this computer.</source>
            <translation>此更新没有适用于这台电脑的下载。</translation>
        </message>
        <message>
            <source>The update download is not served securely, so it was not fetched.</source>
            <translation>更新下载未通过安全连接提供，因此未下载。</translation>
        </message>
        <message>
            <source>The update's version cannot be used as a file name.</source>
            <translation>更新的版本号无法用作文件名。</translation>
        </message>
        <message>
            <source>The update could not be downloaded.</source>
            <translation>无法下载更新。</translation>
        </message>
        <message>
            <source>The downloaded update has the wrong size and was removed.</source>
            <translation>下载的更新大小不正确，已删除。</translation>
        </message>
        <message>
            <source>The update is not signed, so it was not kept.</source>
            <translation>更新没有签名，未予保留。</translation>
        </message>
        <message>
            <source>The update's signature does not match, so it was removed.</source>
            <translation>更新的签名不匹配，已删除。</translation>
        </message>
        <message>
            <source>The update could not be saved in the Downloads folder.</source>
            <translation>无法将更新保存到“下载”文件夹。</translation>
        </message>
    </context>
    <context>
        <name>UpdaterView</name>
        <message>
            <source>Checking for updates…</source>
            <translation>正在检查更新…</translation>
        </message>
        <message>
            <source>Zorvath is up to date</source>
            <translation>Zorvath 已是最新版本</translation>
        </message>
        <message>
            <source>A new version of Zorvath is available</source>
            <translation>Zorvath 有新版本可用</translation>
        </message>
        <message>
            <source>Downloading Zorvath %1…</source>
            <translation>正在下载 Zorvath %1…</translation>
        </message>
        <message>
            <source>Zorvath %1 is ready to install</source>
            <translation>Zorvath %1 已可安装</translation>
        </message>
        <message>
            <source>The update did not complete</source>
            <translation>更新未完成</translation>
        </message>
        <message>
            <source>Version %1 is the newest version.</source>
            <translation>版本 %1 是最新版本。</translation>
        </message>
        <message>
            <source>Zorvath %1 is available, you have %2.</source>
            <translation>Zorvath %1 已发布，你当前的版本是 %2。</translation>
        </message>
        <message>
            <source>It was saved in your Downloads folder and its signature was checked.</source>
            <translation>已保存到“下载”文件夹，签名已验证。</translation>
        </message>
        <message>
            <source>To install it:
1. Quit Zorvath.
2. Unpack the archive from your Downloads folder.
3. Start Zorvath from the unpacked folder.</source>
            <translation>安装步骤：
1. 退出 Zorvath。
2. 解压“下载”文件夹中的压缩包。
3. 从解压后的文件夹启动 Zorvath。</translation>
        </message>
        <message>
            <source>No release notes were given for this version.</source>
            <translation>此版本没有提供更新说明。</translation>
        </message>
        <message>
            <source>%1 MB of %2 MB</source>
            <translation>%1 MB / %2 MB</translation>
        </message>
        <message>
            <source>Later</source>
            <translation>稍后</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>取消</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>关闭</translation>
        </message>
        <message>
            <source>Show in folder</source>
            <translation>在文件夹中显示</translation>
        </message>
        <message>
            <source>Retry</source>
            <translation>重试</translation>
        </message>
        <message>
            <source>Download</source>
            <translation>下载</translation>
        </message>
    </context>
    <context>
        <name>UpdaterWindow</name>
        <message>
            <source>Software Update</source>
            <translation>软件更新</translation>
        </message>
    </context>
    <context>
        <name>ChatComposerViewModel</name>
        <message>
            <source>No matching skills</source>
            <translation>没有匹配的技能</translation>
        </message>
        <message>
            <source>No matching agents</source>
            <translation>没有匹配的智能体</translation>
        </message>
        <message>
            <source>Understanding requirements...</source>
            <translation>正在理解需求...</translation>
        </message>
        <message>
            <source>Starting task execution...</source>
            <translation>开始执行任务...</translation>
        </message>
        <message>
            <source>Supported files</source>
            <translation>支持的文件</translation>
        </message>
    </context>
    <context>
        <name>ComposerInputCard</name>
        <message>
            <source>Ask Anything</source>
            <translation>有问题，尽管问</translation>
        </message>
        <message>
            <source>All files</source>
            <translation>所有文件</translation>
        </message>
        <message>
            <source>Attach Files…</source>
            <translation>附加文件…</translation>
        </message>
        <message>
            <source>Attach a Folder…</source>
            <translation>附加文件夹…</translation>
        </message>
        <message>
            <source>Attach Files</source>
            <translation>附加文件</translation>
        </message>
        <message>
            <source>Attach a Folder</source>
            <translation>附加文件夹</translation>
        </message>
    </context>
    <context>
        <name>ComposerSendButton</name>
        <message>
            <source>Stop</source>
            <translation>停止</translation>
        </message>
        <message>
            <source>Send</source>
            <translation>发送</translation>
        </message>
    </context>
    <context>
        <name>PendingComposerQueueView</name>
        <message>
            <source>发送这条</source>
            <translation>发送这条</translation>
        </message>
        <message>
            <source>编辑待发送内容</source>
            <translation>编辑待发送内容</translation>
        </message>
        <message>
            <source>删除待发送内容</source>
            <translation>删除待发送内容</translation>
        </message>
    </context>
    <context>
        <name>RewindFailedAlert</name>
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
    <context>
        <name>CloseCircleButton</name>
        <message>
            <source>Close</source>
            <translation>关闭</translation>
        </message>
    </context>
    <context>
        <name>IdentityCardView</name>
        <message>
            <source>·</source>
            <translation>·</translation>
        </message>
    </context>
    <context>
        <name>PersonaTabView</name>
        <message>
            <source>%1 saved</source>
            <translation>%1 已保存</translation>
        </message>
        <message>
            <source>Could not save %1</source>
            <translation>无法保存 %1</translation>
        </message>
    </context>
    <context>
        <name>QuorvexServiceSection</name>
        <message>
            <source>%1 ctx</source>
            <translation>%1 上下文</translation>
        </message>
    </context>
    <context>
        <name>CustomProviderCard</name>
        <message>
            <source>•</source>
            <translation>•</translation>
        </message>
    </context>
    <context>
        <name>AddCustomProviderSheet</name>
        <message>
            <source>http://192.168.1.10:8080/v1</source>
            <translation>http://192.168.1.10:8080/v1</translation>
        </message>
    </context>
    <context>
        <name>AddProviderModelSheet</name>
        <message>
            <source>model-id</source>
            <translation>模型 ID</translation>
        </message>
    </context>
    <context>
        <name>CustomProviderDetailsSection</name>
        <message>
            <source>https://api.example.com/v1</source>
            <translation>https://api.example.com/v1</translation>
        </message>
        <message>
            <source>%1 · %2 ctx</source>
            <translation>%1 · %2 上下文</translation>
        </message>
    </context>
    <context>
        <name>AppearancePreview</name>
        <message>
            <source>Zorvath</source>
            <translation>Zorvath</translation>
        </message>
        <message>
            <source>Aa</source>
            <translation>Aa</translation>
        </message>
    </context>
    <context>
        <name>GatewayConfigSection</name>
        <message>
            <source>18789</source>
            <translation>18789</translation>
        </message>
    </context>
    <context>
        <name>ModelsPageContent</name>
        <message>
            <source>orvane models --help</source>
            <translation>orvane models --help</translation>
        </message>
    </context>
    <context>
        <name>BudgetService</name>
        <message>
            <source>⚠️ Budget Exceeded!</source>
            <translation>⚠️ 预算已超出！</translation>
        </message>
        <message>
            <source>%1: %2 / %3 tokens used</source>
            <translation>%1：已使用 %2 / %3 个 Token</translation>
        </message>
        <message>
            <source>Budget Warning</source>
            <translation>预算预警</translation>
        </message>
        <message>
            <source>%1: usage at %2% of limit</source>
            <translation>%1：用量已达上限的 %2%</translation>
        </message>
    </context>
    <context>
        <name>AddBudgetRuleSheet</name>
        <message>
            <source>Please select an Agent.</source>
            <translation>请选择一个智能体。</translation>
        </message>
        <message>
            <source>A rule for "%1" already exists.</source>
            <translation>“%1”的规则已存在。</translation>
        </message>
        <message>
            <source>Add Budget Rule</source>
            <translation>添加预算规则</translation>
        </message>
        <message>
            <source>Global</source>
            <translation>全局</translation>
        </message>
        <message>
            <source>Per Agent</source>
            <translation>按智能体</translation>
        </message>
        <message>
            <source>Agent</source>
            <translation>智能体</translation>
        </message>
        <message>
            <source>A global rule already exists. You can edit it from the rules list.</source>
            <translation>全局规则已存在，可在规则列表中编辑。</translation>
        </message>
        <message>
            <source>Token Limit</source>
            <translation>Token 上限</translation>
        </message>
        <message>
            <source>0 = no limit</source>
            <translation>0 = 不限制</translation>
        </message>
        <message>
            <source>e.g. 80</source>
            <translation>例如 80</translation>
        </message>
        <message>
            <source>Add</source>
            <translation>添加</translation>
        </message>
    </context>
    <context>
        <name>AddBudgetRuleSheetModel</name>
        <message>
            <source>Global</source>
            <translation>全局</translation>
        </message>
    </context>
    <context>
        <name>EditBudgetRuleSheet</name>
        <message>
            <source>Edit Budget Rule</source>
            <translation>编辑预算规则</translation>
        </message>
        <message>
            <source>Save</source>
            <translation>保存</translation>
        </message>
        <message>
            <source>Global</source>
            <translation>全局</translation>
        </message>
        <message>
            <source>Agent</source>
            <translation>智能体</translation>
        </message>
        <message>
            <source>ID:</source>
            <translation>ID：</translation>
        </message>
        <message>
            <source>Label</source>
            <translation>名称</translation>
        </message>
        <message>
            <source>Token Limit</source>
            <translation>Token 上限</translation>
        </message>
        <message>
            <source>0 = no limit</source>
            <translation>0 = 不限制</translation>
        </message>
        <message>
            <source>e.g. 80</source>
            <translation>例如 80</translation>
        </message>
    </context>
    <context>
        <name>BudgetSheet</name>
        <message>
            <source>Cancel</source>
            <translation>取消</translation>
        </message>
    </context>
    <context>
        <name>BudgetRulesSection</name>
        <message>
            <source>No limit set</source>
            <translation>未设上限</translation>
        </message>
        <message>
            <source>Budget Rules</source>
            <translation>预算规则</translation>
        </message>
        <message>
            <source>Add Rule</source>
            <translation>添加规则</translation>
        </message>
        <message>
            <source>Notify on Warning</source>
            <translation>预警时通知</translation>
        </message>
        <message>
            <source>Notify on Over</source>
            <translation>超出时通知</translation>
        </message>
        <message>
            <source>No budget rules configured.</source>
            <translation>尚未配置预算规则。</translation>
        </message>
        <message>
            <source>Delete Budget Rule?</source>
            <translation>删除预算规则？</translation>
        </message>
        <message>
            <source>Remove the budget rule for "%1"?</source>
            <translation>要移除“%1”的预算规则吗？</translation>
        </message>
    </context>
    <context>
        <name>BudgetRuleRow</name>
        <message>
            <source>Global</source>
            <translation>全局</translation>
        </message>
        <message>
            <source>Agent</source>
            <translation>智能体</translation>
        </message>
    </context>
    <context>
        <name>BudgetOverviewSection</name>
        <message>
            <source>No Limit</source>
            <translation>不限制</translation>
        </message>
        <message>
            <source>Budget Overview</source>
            <translation>预算概览</translation>
        </message>
        <message>
            <source>Total Tokens</source>
            <translation>Token 总量</translation>
        </message>
        <message>
            <source>No global budget rule configured. Add one below to start tracking.</source>
            <translation>尚未配置全局预算规则。在下方添加一条即可开始跟踪。</translation>
        </message>
    </context>
    <context>
        <name>BudgetGaugeCard</name>
        <message>
            <source>/ %1</source>
            <translation>/ %1</translation>
        </message>
        <message>
            <source>No Limit</source>
            <translation>不限制</translation>
        </message>
    </context>
    <context>
        <name>BudgetStatusStyle</name>
        <message>
            <source>Over Budget</source>
            <translation>超出预算</translation>
        </message>
        <message>
            <source>Warning</source>
            <translation>预警</translation>
        </message>
        <message>
            <source>Status OK</source>
            <translation>状态正常</translation>
        </message>
    </context>
    <context>
        <name>AgentBudgetListSection</name>
        <message>
            <source>Per-Agent Budget</source>
            <translation>各智能体预算</translation>
        </message>
        <message>
            <source>Agent</source>
            <translation>智能体</translation>
        </message>
        <message>
            <source>Tokens</source>
            <translation>Token</translation>
        </message>
        <message>
            <source>Progress</source>
            <translation>进度</translation>
        </message>
        <message>
            <source>Status</source>
            <translation>状态</translation>
        </message>
        <message>
            <source>Reset Agent Session?</source>
            <translation>重置智能体会话？</translation>
        </message>
        <message>
            <source>This will clear session data and reset token counters. This action cannot be undone.</source>
            <translation>这将清除会话数据并重置 Token 计数，此操作无法撤销。</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>取消</translation>
        </message>
        <message>
            <source>Reset</source>
            <translation>重置</translation>
        </message>
    </context>
    <context>
        <name>AgentBudgetRow</name>
        <message>
            <source>-</source>
            <translation>-</translation>
        </message>
    </context>
    <context>
        <name>CollabClarifyCard</name>
        <message>
            <source>Requirements Summary</source>
            <translation>需求摘要</translation>
        </message>
        <message>
            <source>Please answer Commander's questions in the chat window</source>
            <translation>请在聊天窗口中回答指挥官的问题</translation>
        </message>
    </context>
    <context>
        <name>CollabApprovalCard</name>
        <message>
            <source>Plan Awaiting Approval</source>
            <translation>计划等待确认</translation>
        </message>
        <message>
            <source>After confirmation, %1 expert agents will be recruited, then tasks will execute.</source>
            <translation>确认后将招募 %1 位专家智能体，然后执行任务。</translation>
        </message>
        <message>
            <source>Type 'ok' or 'go' in chat to start, or continue discussing to adjust.</source>
            <translation>在聊天中输入 ok 或 go 开始执行，或继续讨论以调整计划。</translation>
        </message>
        <message>
            <source>Confirm &amp; Execute</source>
            <translation>确认并执行</translation>
        </message>
        <message>
            <source>Continue Discussion</source>
            <translation>继续讨论</translation>
        </message>
    </context>
    <context>
        <name>CollabRecruitBlock</name>
        <message>
            <source>Team Members</source>
            <translation>团队成员</translation>
        </message>
        <message>
            <source>(Recruited)</source>
            <translation>（已招募）</translation>
        </message>
        <message>
            <source>(Ready)</source>
            <translation>（已就绪）</translation>
        </message>
        <message>
            <source>(Downgraded)</source>
            <translation>（已降级）</translation>
        </message>
    </context>
    <context>
        <name>CollabWindowView</name>
        <message>
            <source>Project Research</source>
            <translation>项目调研</translation>
        </message>
        <message>
            <source>Task Decomposition</source>
            <translation>任务拆解</translation>
        </message>
    </context>
    <context>
        <name>CollabTaskCard</name>
        <message>
            <source>Generic</source>
            <translation>通用</translation>
        </message>
        <message>
            <source>Recruit</source>
            <translation>招募</translation>
        </message>
    </context>
    <context>
        <name>CollabSettingsPopover</name>
        <message>
            <source>10m</source>
            <translation>10分</translation>
        </message>
        <message>
            <source>20m</source>
            <translation>20分</translation>
        </message>
        <message>
            <source>30m</source>
            <translation>30分</translation>
        </message>
        <message>
            <source>45m</source>
            <translation>45分</translation>
        </message>
        <message>
            <source>60m</source>
            <translation>60分</translation>
        </message>
        <message>
            <source>1</source>
            <translation>1</translation>
        </message>
        <message>
            <source>2</source>
            <translation>2</translation>
        </message>
        <message>
            <source>3</source>
            <translation>3</translation>
        </message>
        <message>
            <source>4</source>
            <translation>4</translation>
        </message>
        <message>
            <source>1k</source>
            <translation>1k</translation>
        </message>
        <message>
            <source>2k</source>
            <translation>2k</translation>
        </message>
        <message>
            <source>3k</source>
            <translation>3k</translation>
        </message>
        <message>
            <source>5k</source>
            <translation>5k</translation>
        </message>
    </context>
</TS>
