<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AboutPage</name>
    <message>
        <source>%1 (built into the engine)</source>
        <translation>%1（内置于扫描引擎）</translation>
    </message>
    <message>
        <source>Zorvel Webshell</source>
        <translation>ZorvelWEBSHELL查杀</translation>
    </message>
    <message>
        <source>about</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>engine version: %1</source>
        <translation>扫描引擎版本: %1</translation>
    </message>
    <message>
        <source>reading...</source>
        <translation>读取中...</translation>
    </message>
    <message>
        <source>rules version: %1</source>
        <translation>规则版本: %1</translation>
    </message>
    <message>
        <source>unavailable</source>
        <translation>无法读取</translation>
    </message>
    <message>
        <source>version: %1</source>
        <translation>版本: %1</translation>
    </message>
</context>
<context>
    <name>InScanWidget</name>
    <message>
        <source>Time spent: </source>
        <translation>已用时: </translation>
    </message>
    <message>
        <source>report</source>
        <translation>导出报告</translation>
    </message>
    <message>
        <source>return</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>scan canceled, found %1 webshells</source>
        <translation>扫描已取消: 共发现 %1 个后门</translation>
    </message>
    <message>
        <source>scan done, found %1 webshells</source>
        <translation>扫描已完成, 共发现 %1 个后门</translation>
    </message>
    <message>
        <source>scan failed %1</source>
        <translation>扫描失败，%1</translation>
    </message>
    <message>
        <source>scan is in progress, sure to stop scan?</source>
        <translation>扫描正在进行, 您确定要退出扫描吗?</translation>
    </message>
    <message>
        <source>scanning, please wait...</source>
        <translation>扫描中，请稍后...</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>sure to delete file %1?</source>
        <translation>您确定要删除文件 %1 吗?

文件将移入隔离区, 可从隔离区恢复</translation>
    </message>
    <message>
        <source>the scan engine could not be started</source>
        <translation>无法启动扫描引擎</translation>
    </message>
    <message>
        <source>the scan engine stopped unexpectedly</source>
        <translation>扫描引擎意外终止</translation>
    </message>
    <message>
        <source>the scan engine stopped unexpectedly (signal %1)</source>
        <translation>扫描引擎意外终止（信号 %1）</translation>
    </message>
    <message>
        <source>scan done, found %1 webshells, %2 folders could not be read</source>
        <translation>扫描已完成, 共发现 %1 个后门，%2 个文件夹无法读取</translation>
    </message>
    <message>
        <source>view</source>
        <translation>统计</translation>
    </message>
    <message>
        <source>could not delete file %1, it is still on disk</source>
        <translation>无法删除文件 %1, 该文件仍然存在</translation>
    </message>
    <message>
        <source>trust file %1? It is not reported again while its content stays the same.</source>
        <translation>您确定要信任文件 %1 吗?

文件内容不变时, 以后的扫描不再报告该文件</translation>
    </message>
    <message>
        <source>could not read file %1, it is not trusted</source>
        <translation>无法读取文件 %1, 未加入信任列表</translation>
    </message>
    <message>
        <source>could not write the trust list %1, the file is not trusted</source>
        <translation>无法写入信任列表 %1, 该文件未加入信任列表</translation>
    </message>
    <message>
        <source>could not show the file %1</source>
        <translation>无法显示该文件 %1</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Zorvel Webshell</source>
        <translation>ZorvelWEBSHELL查杀</translation>
    </message>
    <message>
        <source>scan is in progress, please retry later</source>
        <translation>扫描正在进行, 请稍后再试</translation>
    </message>
</context>
<context>
    <name>PathDialog</name>
    <message>
        <source>Scanning speed maybe verify slow in deep mode, please be patient</source>
        <translation>深度模式下速度较慢，请耐心等待扫描结束</translation>
    </message>
    <message>
        <source>Zorvel Webshell</source>
        <translation>ZorvelWEBSHELL查杀</translation>
    </message>
    <message>
        <source>checkall</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>deep mode</source>
        <translation>深度扫描</translation>
    </message>
    <message>
        <source>scan</source>
        <translation>开始扫描</translation>
    </message>
</context>
<context>
    <name>PathItem</name>
    <message>
        <source>add</source>
        <translation>添加扫描路径</translation>
    </message>
</context>
<context>
    <name>QuarantinePage</name>
    <message>
        <source>%1 cannot be deleted: %2</source>
        <translation>无法删除 %1: %2</translation>
    </message>
    <message>
        <source>%1 cannot be restored: %2</source>
        <translation>无法恢复 %1: %2</translation>
    </message>
    <message>
        <source>%1 is restored, but not its owner: %2</source>
        <translation>%1 已恢复，但无法恢复其所有者: %2</translation>
    </message>
    <message>
        <source>a file stands at %1 now; it is not overwritten</source>
        <translation>原位置已有文件 %1，为免覆盖，未恢复</translation>
    </message>
    <message>
        <source>delete for good</source>
        <translation>彻底删除</translation>
    </message>
    <message>
        <source>original path</source>
        <translation>原路径</translation>
    </message>
    <message>
        <source>quarantine</source>
        <translation>隔离区</translation>
    </message>
    <message>
        <source>quarantined on</source>
        <translation>隔离时间</translation>
    </message>
    <message>
        <source>restore</source>
        <translation>恢复</translation>
    </message>
    <message>
        <source>sure to delete %1 for good?</source>
        <translation>您确定要彻底删除 %1 吗?
删除后无法恢复</translation>
    </message>
    <message>
        <source>the quarantine is empty</source>
        <translation>隔离区中没有文件</translation>
    </message>
    <message>
        <source>type</source>
        <translation>类型</translation>
    </message>
</context>
<context>
    <name>SExportWidget</name>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>export</source>
        <translation>请选择导出格式</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>select format:</source>
        <translation>导出格式: </translation>
    </message>
    <message>
        <source>the report could not be written</source>
        <translation>报告导出失败</translation>
    </message>
</context>
<context>
    <name>SMessageBox</name>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>SPlot</name>
    <message>
        <source>other types</source>
        <translation>其他类型</translation>
    </message>
</context>
<context>
    <name>SVersionMessageBox</name>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>found new version, for details click</source>
        <translation>发现新版本, 详情请点击</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>ScanWidget</name>
    <message>
        <source>return</source>
        <translation>返回</translation>
    </message>
</context>
<context>
    <name>TitleMenu</name>
    <message>
        <source>about</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>quarantine</source>
        <translation>隔离区</translation>
    </message>
    <message>
        <source>trust list</source>
        <translation>信任列表</translation>
    </message>
</context>
<context>
    <name>TrustListPage</name>
    <message>
        <source>no file is trusted</source>
        <translation>信任列表为空</translation>
    </message>
    <message>
        <source>path</source>
        <translation>文件路径</translation>
    </message>
    <message>
        <source>remove</source>
        <translation>移除</translation>
    </message>
    <message>
        <source>sure to remove %1 from the trust list?</source>
        <translation>您确定要将 %1 移出信任列表吗?
移出后该文件会重新被扫描</translation>
    </message>
    <message>
        <source>the trust list cannot be changed: %1</source>
        <translation>无法修改信任列表: %1</translation>
    </message>
    <message>
        <source>the trust list cannot be read: %1</source>
        <translation>无法读取信任列表: %1</translation>
    </message>
    <message>
        <source>trust list</source>
        <translation>信任列表</translation>
    </message>
    <message>
        <source>trusted on</source>
        <translation>信任时间</translation>
    </message>
</context>
<context>
    <name>WebShellTableDelegate</name>
    <message>
        <source>delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>view</source>
        <translation>查看</translation>
    </message>
    <message>
        <source>trust</source>
        <translation>信任</translation>
    </message>
</context>
<context>
    <name>WebShellTableModel</name>
    <message>
        <source>rule: </source>
        <translation>规则：</translation>
    </message>
    <message>
        <source>line: </source>
        <translation>行号：</translation>
    </message>
    <message>
        <source>excerpt: </source>
        <translation>摘录：</translation>
    </message>
    <message>
        <source>decoded by: </source>
        <translation>解码：</translation>
    </message>
</context>
<context>
    <name>WebShellTableView</name>
    <message>
        <source>advice</source>
        <translation>建议</translation>
    </message>
    <message>
        <source>operation</source>
        <translation>操作</translation>
    </message>
    <message>
        <source>project</source>
        <translation>项目</translation>
    </message>
</context>
<context>
    <name>ZWindow</name>
    <message>
        <source>Zorvel Webshell</source>
        <translation>ZorvelWEBSHELL查杀</translation>
    </message>
</context>
</TS>
