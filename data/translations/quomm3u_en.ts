<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>CExportCommands</name>
    <message>
        <source>出力するフォルダを選択して下さい</source>
        <translation>Choose the folder to transfer to</translation>
    </message>
</context>
<context>
    <name>CExportThread</name>
    <message>
        <source>転送元のファイルを読めません</source>
        <translation>Cannot read the source file</translation>
    </message>
    <message>
        <source>転送先のファイルシステムには大きすぎます</source>
        <translation>Too large for the target file system</translation>
    </message>
    <message>
        <source>空き容量が足りません</source>
        <translation>Not enough free space</translation>
    </message>
    <message>
        <source>転送先は読み取り専用です</source>
        <translation>The target is read-only</translation>
    </message>
    <message>
        <source>書き込みが許可されていません</source>
        <translation>Permission denied</translation>
    </message>
    <message>
        <source>名前が長すぎます</source>
        <translation>Name too long</translation>
    </message>
    <message>
        <source>転送先で使えない名前です</source>
        <translation>Name not allowed on the target</translation>
    </message>
    <message>
        <source>書き込み中にエラーが発生しました</source>
        <translation>Error while writing</translation>
    </message>
    <message>
        <source>転送先が見つかりません</source>
        <translation>Target not found</translation>
    </message>
    <message>
        <source>書き込めませんでした (%1)</source>
        <translation>Could not write (%1)</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>%1 のファイルを検索中・・・</source>
        <translation>Looking for the files of %1…</translation>
    </message>
    <message>
        <source>%1 がみつかりません</source>
        <translation>%1 not found</translation>
    </message>
    <message>
        <source>付随メディアの検索中・・・</source>
        <translation>Looking for accompanying media…</translation>
    </message>
    <message>
        <source>%1 を転送中です・・・</source>
        <translation>Transferring %1…</translation>
    </message>
    <message>
        <source>転送先の外を指すリンクがあります</source>
        <translation>A link points outside the target</translation>
    </message>
    <message>
        <source>フォルダを作成できません</source>
        <translation>Cannot create the folder</translation>
    </message>
    <message>
        <source>終了しました</source>
        <translation>Finished</translation>
    </message>
</context>
<context>
    <name>CFileMusicLists</name>
    <message>
        <source>ファイルリストをすべて削除してよろしいですか？</source>
        <translation>Remove everything from the file list?</translation>
    </message>
    <message>
        <source>QUOM File List(*.qfl)|*.qfl|すべてのファイル(*.*)|*.*</source>
        <translation>QUOM File List(*.qfl)|*.qfl|All files(*.*)|*.*</translation>
    </message>
</context>
<context>
    <name>CGroupList</name>
    <message>
        <source>グループリストをすべて削除してよろしいですか？</source>
        <translation>Remove everything from the group list?</translation>
    </message>
</context>
<context>
    <name>CListFiles</name>
    <message>
        <source>QUOM Group File(*.qgf)|*.qgf|すべてのファイル(*.*)|*.*</source>
        <translation>QUOM Group File(*.qgf)|*.qgf|All files(*.*)|*.*</translation>
    </message>
    <message>
        <source>QUOM List File(*.qlf)|*.qlf|すべてのファイル(*.*)|*.*</source>
        <translation>QUOM List File(*.qlf)|*.qlf|All files(*.*)|*.*</translation>
    </message>
    <message>
        <source>QUOM File List(*.qfl)|*.qfl|すべてのファイル(*.*)|*.*</source>
        <translation>QUOM File List(*.qfl)|*.qfl|All files(*.*)|*.*</translation>
    </message>
    <message>
        <source>QUOM Timer File(*.qtf)|*.qtf|すべてのファイル(*.*)|*.*</source>
        <translation>QUOM Timer File(*.qtf)|*.qtf|All files(*.*)|*.*</translation>
    </message>
    <message>
        <source>ファイルに保存できませんでした。
</source>
        <translation>Could not save the file.
</translation>
    </message>
</context>
<context>
    <name>COpener</name>
    <message>
        <source>指定されたマスク(%1)|%1|すべてのファイル(*.*)|*.*</source>
        <translation>Media files(%1)|%1|All files(*.*)|*.*</translation>
    </message>
</context>
<context>
    <name>CPlaylistSave</name>
    <message>
        <source>m3u ファイル(*.m3u)|*.m3u|m3u8 ファイル(*.m3u8)|*.m3u8|すべてのファイル(*.*)|*.*</source>
        <translation>M3U playlist(*.m3u)|*.m3u|M3U8 playlist (UTF-8)(*.m3u8)|*.m3u8|All files(*.*)|*.*</translation>
    </message>
</context>
<context>
    <name>CSearchPage</name>
    <message>
        <source>検索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>%1 を検索中・・・</source>
        <translation>Searching %1…</translation>
    </message>
    <message>
        <source>キャンセルしました：</source>
        <translation>Canceled: </translation>
    </message>
    <message>
        <source>終了：</source>
        <translation>Done: </translation>
    </message>
    <message>
        <source>みつかりませんでした</source>
        <translation>nothing found</translation>
    </message>
    <message numerus="yes">
        <source>%n 件みつかりました</source>
        <translation>
            <numerusform>%n match found</numerusform>
            <numerusform>%n matches found</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CSettingsFile</name>
    <message>
        <source>ini ファイルを読み込まずに開始します</source>
        <translation>Starting without reading the ini file</translation>
    </message>
    <message>
        <source>ini ファイルに保存できませんでした: </source>
        <translation>Could not save the ini file: </translation>
    </message>
    <message>
        <source>ini ファイルを読み込めませんでした。初期設定で開始し、このファイルには書き込みません。
</source>
        <translation>Could not read the ini file. Starting with the default settings; this file will not be written.
</translation>
    </message>
</context>
<context>
    <name>CTimerPage</name>
    <message>
        <source>タイマーの名前を入力してください</source>
        <translation>Please enter a name for the timer</translation>
    </message>
    <message>
        <source>同名のタイマーがすでに存在します
上書きしてよろしいですか？</source>
        <translation>A timer with this name already exists.
Replace it?</translation>
    </message>
    <message>
        <source>%1 という名前のタイマーを削除してもよろしいですか？</source>
        <translation>Delete the timer named %1?</translation>
    </message>
    <message>
        <source>永久</source>
        <translation>forever</translation>
    </message>
    <message>
        <source>回</source>
        <translation>times</translation>
    </message>
    <message>
        <source>タイマーをすべて削除してよろしいですか？</source>
        <translation>Delete all timers?</translation>
    </message>
</context>
<context>
    <name>CTransport</name>
    <message>
        <source>「%1」が見つからないため、既定の出力で再生しています</source>
        <translation>“%1” was not found: playing on the default output</translation>
    </message>
    <message>
        <source>再生(&amp;P)</source>
        <translation>&amp;Play</translation>
    </message>
    <message>
        <source>一時停止(&amp;P)</source>
        <translation>&amp;Pause</translation>
    </message>
</context>
<context>
    <name>CueSheet</name>
    <message>
        <source>トラック %1</source>
        <translation>Track %1</translation>
    </message>
</context>
<context>
    <name>TExportForm</name>
    <message>
        <source>ファイル</source>
        <translation>File</translation>
    </message>
    <message>
        <source>理由</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>転送できなかったファイル</source>
        <translation>Files not transferred</translation>
    </message>
    <message>
        <source>総ファイルサイズ : </source>
        <translation>Total size: </translation>
    </message>
    <message>
        <source>総ファイル数 : </source>
        <translation>Total files: </translation>
    </message>
    <message>
        <source>転送できなかったファイル数 : </source>
        <translation>Files not transferred: </translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>ファイル転送</source>
        <translation>File Transfer</translation>
    </message>
    <message>
        <source>転送を中断してよろしいですか？</source>
        <translation>Stop the transfer?</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>libvbmp3.so が読み込まれています。
出力を Default DirectSound Device に切り替えますか？</source>
        <translation>libvbmp3.so is loaded.
Switch the output to Default DirectSound Device?</translation>
    </message>
    <message>
        <source>グループ</source>
        <translation>Groups</translation>
    </message>
    <message>
        <source>ファイル</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>検索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>タイマー</source>
        <translation>Timers</translation>
    </message>
    <message>
        <source>再生オプション</source>
        <translation>Playback</translation>
    </message>
    <message>
        <source>その他オプション</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>クリア</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>読み込み</source>
        <translation>Load</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>フォルダは追加しない</source>
        <translation>Don&apos;t add folders</translation>
    </message>
    <message>
        <source>グループの追加を有効</source>
        <translation>Add to group</translation>
    </message>
    <message>
        <source>参照</source>
        <translation>Browse…</translation>
    </message>
    <message>
        <source>停止する</source>
        <translation>Stop playback</translation>
    </message>
    <message>
        <source>グループの中からランダムに選ぶ</source>
        <translation>Pick at random from the group</translation>
    </message>
    <message>
        <source>曜日と時刻</source>
        <translation>Days and time</translation>
    </message>
    <message>
        <source>分後の時刻</source>
        <translation>minutes from now</translation>
    </message>
    <message>
        <source>すぐに開始</source>
        <translation>Start now</translation>
    </message>
    <message>
        <source>毎日</source>
        <translation>Every day</translation>
    </message>
    <message>
        <source>日</source>
        <translation>Sun</translation>
    </message>
    <message>
        <source>月</source>
        <translation>Mon</translation>
    </message>
    <message>
        <source>火</source>
        <translation>Tue</translation>
    </message>
    <message>
        <source>水</source>
        <translation>Wed</translation>
    </message>
    <message>
        <source>木</source>
        <translation>Thu</translation>
    </message>
    <message>
        <source>金</source>
        <translation>Fri</translation>
    </message>
    <message>
        <source>土</source>
        <translation>Sat</translation>
    </message>
    <message>
        <source>ファイルリストからランダムに選ぶ</source>
        <translation>Pick at random from the file list</translation>
    </message>
    <message>
        <source>プレイリストからランダムに選ぶ</source>
        <translation>Pick at random from the playlist</translation>
    </message>
    <message>
        <source>ファイルリストをランダムに並べ替える</source>
        <translation>Shuffle the file list</translation>
    </message>
    <message>
        <source>プレイリストをランダムに並べかえる</source>
        <translation>Shuffle the playlist</translation>
    </message>
    <message>
        <source>即再生する</source>
        <translation>Play at once</translation>
    </message>
    <message>
        <source>現在の</source>
        <translation>Wait for the current</translation>
    </message>
    <message>
        <source>曲</source>
        <translation>track</translation>
    </message>
    <message>
        <source>アルバム</source>
        <translation>album</translation>
    </message>
    <message>
        <source>ファイルリスト</source>
        <translation>file list</translation>
    </message>
    <message>
        <source>が終わるまで待つ</source>
        <translation>to end</translation>
    </message>
    <message>
        <source>回</source>
        <translation>times</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>リピート設定</source>
        <translation>Repeat</translation>
    </message>
    <message>
        <source>リピートしない</source>
        <translation>No repeat</translation>
    </message>
    <message>
        <source>１曲だけリピート</source>
        <translation>Repeat one track</translation>
    </message>
    <message>
        <source>アルバムリピート</source>
        <translation>Repeat album</translation>
    </message>
    <message>
        <source>全体をリピート</source>
        <translation>Repeat all</translation>
    </message>
    <message>
        <source>ランダム設定</source>
        <translation>Shuffle</translation>
    </message>
    <message>
        <source>プレイリストをランダムに並べる</source>
        <translation>Shuffle the playlist</translation>
    </message>
    <message>
        <source>ファイルリストをランダムに並べる</source>
        <translation>Shuffle the file list</translation>
    </message>
    <message>
        <source>起動時の以前のファイルリストをランダムに並べる</source>
        <translation>Shuffle the previous file list at start-up</translation>
    </message>
    <message>
        <source>リプレイゲイン</source>
        <translation>ReplayGain</translation>
    </message>
    <message>
        <source>リプレイゲインを使わない</source>
        <translation>Do not use ReplayGain</translation>
    </message>
    <message>
        <source>トラックゲインを使う</source>
        <translation>Use the track gain</translation>
    </message>
    <message>
        <source>アルバムゲインを使う</source>
        <translation>Use the album gain</translation>
    </message>
    <message>
        <source>タグのあるファイルのプリアンプ：</source>
        <translation>Pre-amp for tagged files:</translation>
    </message>
    <message>
        <source>タグのないファイルのプリアンプ：</source>
        <translation>Pre-amp for untagged files:</translation>
    </message>
    <message>
        <source>ピーク値で音割れを防ぐ</source>
        <translation>Prevent clipping by the peak</translation>
    </message>
    <message>
        <source>ファイル設定</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>メディア転送設定</source>
        <translation>Media Transfer</translation>
    </message>
    <message>
        <source>その他の詳細設定</source>
        <translation>Advanced</translation>
    </message>
    <message>
        <source>読み込む階層数</source>
        <translation>Folder levels to read</translation>
    </message>
    <message>
        <source>すべて</source>
        <translation>All</translation>
    </message>
    <message>
        <source>メディアの種類：</source>
        <translation>Media types:</translation>
    </message>
    <message>
        <source>初期値</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>起動時に前回のファイルを読み込む</source>
        <translation>Reopen the last files at start-up</translation>
    </message>
    <message>
        <source>起動時に自動的に再生</source>
        <translation>Play at start-up</translation>
    </message>
    <message>
        <source>ファイルを開いたときに自動的に再生</source>
        <translation>Play when a file is opened</translation>
    </message>
    <message>
        <source>起動時に一つ前のタイマーを実行する</source>
        <translation>Run the most recent timer at start-up</translation>
    </message>
    <message>
        <source>表示する階層数</source>
        <translation>Folder levels to show</translation>
    </message>
    <message>
        <source>文字コードと改行コード：</source>
        <translation>Encoding and line ends:</translation>
    </message>
    <message>
        <source>コピー元からみて上方向のフォルダと同じ名前のフォルダを作ってコピーする：</source>
        <translation>Recreate the parent folders of the source, up to:</translation>
    </message>
    <message>
        <source>階層</source>
        <translation>levels</translation>
    </message>
    <message>
        <source>その他のメディア：</source>
        <translation>Other media:</translation>
    </message>
    <message>
        <source>Folder.jpg 以外の jpeg アルバムアートが表示されたときに Folder.jpg というコピーを作る</source>
        <translation>When JPEG album art other than Folder.jpg is shown, save a copy as Folder.jpg</translation>
    </message>
    <message>
        <source>出力：</source>
        <translation>Output:</translation>
    </message>
    <message>
        <source>更新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>開く</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>保存する</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>再生(&amp;P)</source>
        <translation>&amp;Play</translation>
    </message>
    <message>
        <source>停止(&amp;S)</source>
        <translation>&amp;Stop</translation>
    </message>
    <message>
        <source>前の曲(&amp;B)</source>
        <translation>Pre&amp;vious Track</translation>
    </message>
    <message>
        <source>次の曲(&amp;N)</source>
        <translation>&amp;Next Track</translation>
    </message>
    <message>
        <source>前のアルバム(&amp;A)</source>
        <translation>Previous &amp;Album</translation>
    </message>
    <message>
        <source>次のアルバム(&amp;M)</source>
        <translation>Next Al&amp;bum</translation>
    </message>
    <message>
        <source>終了(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>すべて選択(&amp;A)</source>
        <translation>Select &amp;All</translation>
    </message>
    <message>
        <source>削除(&amp;D)</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>クリア(&amp;C)</source>
        <translation>&amp;Clear</translation>
    </message>
    <message>
        <source>名前順で並べる(&amp;T)</source>
        <translation>Sort by &amp;Name</translation>
    </message>
    <message>
        <source>ランダムに並べる(&amp;R)</source>
        <translation>Sh&amp;uffle</translation>
    </message>
    <message>
        <source>ファイルリストを開く(&amp;O)</source>
        <translation>&amp;Open File List…</translation>
    </message>
    <message>
        <source>ファイルリストを保存(&amp;S)</source>
        <translation>&amp;Save File List…</translation>
    </message>
    <message>
        <source>ファイル名とフォルダ名をクリップボードにコピー(&amp;P)</source>
        <translation>Co&amp;py File and Folder Name</translation>
    </message>
    <message>
        <source>存在するフォルダを開く(&amp;E)</source>
        <translation>Op&amp;en Containing Folder</translation>
    </message>
    <message>
        <source>メディア転送(&amp;X)</source>
        <translation>&amp;Transfer to Media…</translation>
    </message>
    <message>
        <source>転送に必要な容量(&amp;V)</source>
        <translation>Si&amp;ze of Transfer</translation>
    </message>
    <message>
        <source>メディアを追加(&amp;L)</source>
        <translation>&amp;Add Media…</translation>
    </message>
    <message>
        <source>プレイリストを保存(&amp;S)</source>
        <translation>&amp;Save Playlist…</translation>
    </message>
    <message>
        <source>ファイル名をクリップボードにコピー(&amp;P)</source>
        <translation>Co&amp;py File Name</translation>
    </message>
    <message>
        <source>グループリストを開く(&amp;O)</source>
        <translation>&amp;Open Group List…</translation>
    </message>
    <message>
        <source>グループリストを保存(&amp;S)</source>
        <translation>&amp;Save Group List…</translation>
    </message>
    <message>
        <source>パスやファイル名をクリップボードにコピーする(&amp;P)</source>
        <translation>Co&amp;py Path</translation>
    </message>
    <message>
        <source>メディアリストに追加(&amp;A)</source>
        <translation>&amp;Add to Media List</translation>
    </message>
    <message>
        <source>タイマーリストを開く(&amp;O)</source>
        <translation>&amp;Open Timer List…</translation>
    </message>
    <message>
        <source>タイマーリストを保存(&amp;S)</source>
        <translation>&amp;Save Timer List…</translation>
    </message>
    <message>
        <source>テスト(&amp;E)</source>
        <translation>T&amp;est</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>None</translation>
    </message>
</context>
<context>
    <name>TProcessForm</name>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>進行状況</source>
        <translation>Progress</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>プロファイル「%1」の quomm3u が実行中ですが、応答しません。そのプログラムが終わってから、もう一度起動してください。</source>
        <translation>quomm3u is already running for the profile &quot;%1&quot; but does not respond. Start it again once that program has ended.</translation>
    </message>
</context>
</TS>
