/*
 * Builds the demo platform's web pages as complete HTML strings, one function for each page. Each
 * function hands its title, styles, body markup and script to a single assembler, which adds the
 * shared style sheet and script helpers. The pages lead into one another: the login page navigates
 * to the game page with server and player in the query, and the game page embeds the frame and
 * links to the engine check. The game, frame, chat and check pages call the client through
 * window.external, and the game and frame pages also define global functions for the client to
 * call. No state is kept in C++; counters and logs live in the loaded page.
 */
#include "tools/demo-platform/DemoPages.h"

namespace {

// The demo skin's colours: wine red band, gold edges, cream text.
const char* const kStyle = R"css(
*{box-sizing:border-box}
html,body{height:100%}
body{margin:0;font:14px/1.5 "Noto Sans CJK SC","Microsoft YaHei","PingFang SC","WenQuanYi Micro Hei",sans-serif;
 color:#f6ead2;background:#2a0407;background-image:radial-gradient(ellipse at top,#6e1a20 0%,#34060a 60%,#1c0204 100%)}
a{color:#f0d69c}
h1{font-size:20px;margin:0 0 12px;color:#f0d69c;letter-spacing:2px;font-weight:600}
h2{font-size:13px;margin:0 0 8px;color:#e2c48c;font-weight:600;letter-spacing:1px}
.card{background:rgba(18,2,4,.6);border:1px solid #96682e;border-radius:10px;padding:14px;box-shadow:0 6px 24px rgba(0,0,0,.45)}
button{font:inherit;color:#3a070b;background:#e4c07a;background-image:linear-gradient(#f3dca6,#d6aa5c);
 border:1px solid #96682e;border-radius:6px;padding:6px 12px;cursor:pointer}
button:hover{background-image:linear-gradient(#f8e6bc,#e0b768)}
button:active{background-image:linear-gradient(#d6aa5c,#f3dca6)}
input,select{font:inherit;width:100%;padding:7px 9px;border-radius:6px;border:1px solid #96682e;background:#1c0204;color:#f6ead2}
select{-webkit-appearance:none;appearance:none;padding-right:28px;background-repeat:no-repeat;background-size:5px 5px;
 background-image:linear-gradient(45deg,transparent 50%,#f0d69c 50%),linear-gradient(135deg,#f0d69c 50%,transparent 50%);
 background-position:calc(100% - 16px) 55%,calc(100% - 11px) 55%}
option{background:#1c0204;color:#f6ead2}
input:focus,select:focus{outline:none;border-color:#f0d69c;box-shadow:0 0 0 2px rgba(240,214,156,.25)}
label{display:block;margin:10px 0 4px;color:#e8cfa0;font-size:13px}
.log{list-style:none;margin:0;padding:0;font:12px/1.45 "DejaVu Sans Mono",Consolas,monospace}
.log li{padding:3px 6px;border-bottom:1px solid rgba(150,104,46,.25);word-break:break-all}
.log li.in{color:#b9f2c4}.log li.out{color:#f3dca6}.log li.err{color:#ff9d90}
.hint{color:#c9ab78;font-size:12px;margin:6px 0 0}
.page{max-width:640px;margin:40px auto;padding:0 16px}
)css";

// Helpers every page shares.
// The browser control without an emulation mode renders as IE7: no JSON,
// textContent or addEventListener there, so these helpers stand in for them.
const char* const kCommonScript = R"js(
function byId(id){return document.getElementById(id);}
function setText(el,text){if('textContent' in el)el['textContent']=text;else el.innerText=text;}
function on(target,type,handler,capture){
 if(target['addEventListener'])target['addEventListener'](type,handler,!!capture);
 else if(target.attachEvent)target.attachEvent('on'+type,function(){var e=window.event;
  if(!e.target)e.target=e.srcElement;if(!e.preventDefault)e.preventDefault=function(){e.returnValue=false;};handler(e);});}
function quote(text){if(window['JSON'])return window['JSON'].stringify(text);
 return '"'+String(text).replace(/[\\"]/g,'\\$&').replace(/\n/g,'\\n')+'"';}
function pad(n,w){n=String(n);while(n.length<w)n='0'+n;return n;}
function stamp(){var d=new Date();return pad(d.getHours(),2)+':'+pad(d.getMinutes(),2)+':'+pad(d.getSeconds(),2)+'.'+pad(d.getMilliseconds(),3);}
function describe(args){var parts=[];for(var i=0;i<args.length;i++){var a=args[i];
 parts.push(typeof a==='string'?quote(a):String(a)+' ('+typeof a+')');}return parts.join(', ');}
function queryParams(){var out=[];var q=location.search.replace(/^\?/,'');if(!q)return out;var pairs=q.split('&');
 for(var i=0;i<pairs.length;i++){if(!pairs[i])continue;var kv=pairs[i].split('=');var k=kv.shift();var v=kv.join('=');
 try{k=decodeURIComponent(k.replace(/\+/g,' '));v=decodeURIComponent(v.replace(/\+/g,' '));}catch(e){}out.push([k,v]);}return out;}
function queryParam(name){var all=queryParams();for(var i=0;i<all.length;i++)if(all[i][0]===name)return all[i][1];return '';}
function addLine(list,text,kind,limit){var li=document.createElement('li');if(kind)li.className=kind;setText(li,stamp()+'  '+text);
 list.insertBefore(li,list.firstChild);while(list.children.length>(limit||200))list.removeChild(list.lastChild);}
// Tells the server what happened here, so that its log is the record; n orders
// the lines, since the requests may overtake one another.
var reportCount=0;
function report(name,text){try{new Image().src='/echo?'+encodeURIComponent(name)+'='+encodeURIComponent(text)+'&n='+(++reportCount);}catch(e){}}
// Calls the client; a missing bridge or a refused name is logged, never thrown.
function callClient(label,call,log){log('\u2192 window.external.'+label,'out');report('call',label);
 try{var r=call(window.external);log('  '+label+' \u8fd4\u56de '+(typeof r==='undefined'?'undefined':String(r)),'out');}
 catch(e){log('\u2717 '+label+' \u5931\u8d25\uff1a'+((e&&e.message)||e),'err');}}
)js";

// modernScript, when given, goes into a script element of its own after the
// page's script: an engine that cannot parse it loses only that element.
std::string Page(const char* title, const char* extraStyle, const char* body, const char* script,
                 const char* modernScript = nullptr) {
    // Nothing is escaped here, so title and body must already be valid HTML, and the styles and
    // scripts must not contain their own closing tag, which would end the element early. The
    // bodies hold Chinese text as literal characters, so these bytes have to be UTF-8 to agree
    // with the charset declared in the head. The compatibility line stands first because Internet
    // Explorer's engine heeds it only ahead of style sheets and scripts.
    std::string page = "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n"
                       "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    page += title;
    page += "</title>\n<style>";
    page += kStyle;
    // The page's own rules follow the shared ones, so at equal specificity they win: the game
    // frame's transparent body background replaces the common gradient only because of this order.
    page += extraStyle;
    page += "</style>\n</head>\n<body>\n";
    page += body;
    // The script stands after the body so that its elements already exist when it runs. Page
    // scripts call byId(...) at top level to attach handlers; from the head those lookups would
    // return null and the first assignment would throw.
    page += "\n<script>";
    // The helpers come first, in the same script element as the page's script. queryParams splits
    // each pair at its first "=": "a=b=c" gives the name "a" and the value "b=c", and a malformed
    // percent escape leaves the text undecoded. queryParam returns the first match, or an empty
    // string. addLine puts new lines on top and drops the oldest beyond the limit, 200 by default.
    // callClient reports before it calls, so the request is issued even if the call then throws.
    // The number n restarts with each document, so it orders the lines of one page load only.
    page += kCommonScript;
    // This shares one element with the helpers, so a syntax error in it loses them as well. Page
    // scripts therefore keep to syntax the oldest engine can parse. An empty string is fine here,
    // but null is not: only modernScript may be null.
    page += script;
    page += "</script>\n";
    if (modernScript) {
        // Functions declared at the top level of the first script are global, so this one can use
        // setText, report or callClient directly. The reverse holds for clashes: a const, let or
        // class here that repeats a global var or function name of the first script is a syntax
        // error, and then none of this element runs.
        page += "<script id=\"modern\">";
        page += modernScript;
        page += "</script>\n";
    }
    page += "</body>\n</html>\n";
    return page;
}

}  // namespace

namespace DemoPages {

// Shown in the launcher's 340 x 400 browser area.
std::string Login() {
    // The submit handler returns false, so the form's own action and method are not used while
    // scripting works, and the password is not put in the address. The user name is trimmed and
    // falls back to "demo": " ann " on server 3 leads to skey=3&uid=ann&t=<milliseconds>. The skey
    // parameter must stay ahead of another one, so that an "&" follows its value; the time makes
    // each address different. Automatic login calls the handler directly, which skips the
    // browser's check of the required field. An skey that matches no option leaves the selection,
    // and so the server number, empty.
    return Page("登录 - 演示平台", R"css(
body{background:#1f0306;overflow:hidden}
.login{height:100%;padding:16px 18px;background:linear-gradient(#3a080d,#1f0306);border:1px solid #96682e}
.login h1{text-align:center;margin-bottom:4px}
.sub{text-align:center;color:#c9ab78;font-size:12px;margin:0 0 6px}
.go{width:100%;margin-top:16px;padding:9px;font-size:15px;letter-spacing:6px}
.links{display:flex;justify-content:space-between;margin-top:12px;font-size:13px}
)css",
                R"html(<form class="login" id="login" action="/login" method="post" autocomplete="off">
  <h1>演示游戏</h1>
  <p class="sub">本地演示平台 · 任意用户名与密码均可登录</p>
  <label for="uid">用户名</label>
  <input id="uid" name="uid" maxlength="32" required autofocus placeholder="例如 demo">
  <label for="pw">密码</label>
  <input id="pw" name="pw" type="password" maxlength="64" placeholder="演示平台不校验密码">
  <label for="server">服务器</label>
  <select id="server" name="skey">
    <option value="1">1服 晨曦</option>
    <option value="2">2服 烈焰</option>
    <option value="3" selected>3服 星河</option>
    <option value="4">4服 苍穹</option>
    <option value="5">5服 龙吟</option>
  </select>
  <button class="go" type="submit">进入游戏</button>
  <div class="links"><a href="/news" target="_blank">新闻公告</a><a href="/register" target="_blank">注册账号</a></div>
</form>)html",
                R"js(
// The client recognises the game by "/game/enter" in the address and reads the
// server number between "skey=" and the next "&".
byId('login').onsubmit=function(){
  var user=byId('uid').value.replace(/^\s+|\s+$/g,'')||'demo';
  var server=byId('server').value;
  location.href='/game/enter?skey='+encodeURIComponent(server)+'&uid='+encodeURIComponent(user)+'&t='+new Date().getTime();
  return false;
};
// /login?auto=NAME[&skey=N] logs in by itself once loaded (scripted runs start
// the client with this address).
if(queryParam('auto')){
  byId('uid').value=queryParam('auto');
  if(queryParam('skey'))byId('server').value=queryParam('skey');
  on(window,'load',function(){byId('login').onsubmit();});
}
)js");
}

// Traffic with the client runs both ways here. clientCallJs and isReady must stay global
// functions, since the client finds them by name; both go through note, which raises the counter,
// logs the arguments with their types and reports them to the server. A call clientCallJs(2, 10,
// 20, 0) is logged as "2 (number), 10 (number), 20 (number), 0 (number)". The embedded frame
// forwards its calls to noteFromFrame, so they count here too and reach the server's log through
// this page.
std::string Game() {
    // Each entry of calls holds a label, a description and a function. Button and key share an
    // index: key "3" finds index 2. A ninth entry would get a button, but no key until the digit
    // string grows. addCallButton is a function so that each click handler keeps its own entry
    // instead of the loop's shared variable. The tone has two flags: wanted is the user's choice,
    // timer tells whether it plays. The document's click handler skips the sound button, whose own
    // handler would otherwise stop what this one had just started. Gain starts at 0.0001 because
    // an exponential ramp cannot involve zero.
    return Page("演示游戏 - 载入中", R"css(
body{display:flex;flex-direction:column;height:100vh;overflow:hidden}
.bar{display:flex;align-items:center;gap:24px;padding:10px 18px;border-bottom:1px solid #96682e;
 background:linear-gradient(#5a0d12,#34060a)}
.brand{font-size:18px;color:#f0d69c;letter-spacing:3px;font-weight:600}
.who{flex:1;color:#e8cfa0}
.who b,.count b{color:#fff3d6}
.count{padding:3px 10px;border:1px solid #96682e;border-radius:12px;background:rgba(0,0,0,.3)}
.modern{padding:3px 10px;border:1px solid #96682e;border-radius:12px;text-decoration:none}
.game{flex:1;display:flex;gap:12px;padding:12px;min-height:0}
.controls{width:330px;overflow:auto}
.calls button{display:block;width:100%;text-align:left;margin:0 0 5px;padding:4px 10px}
.calls code{display:block;font:12px "DejaVu Sans Mono",Consolas,monospace}
.calls small{display:block;color:#6b3a14;font-size:11px}
.right{flex:1;display:flex;flex-direction:column;gap:12px;min-width:0}
.logcard{flex:1;display:flex;flex-direction:column;min-height:0}
.logcard .log{flex:1;overflow:auto}
.sound{width:100%;margin-top:2px}
.framecard{padding:8px 12px}
.framecard iframe{display:block;width:100%;height:130px;border:1px dashed #96682e;border-radius:6px;background:transparent}
)css",
                R"html(<header class="bar">
  <div class="brand">演示游戏</div>
  <div class="who">服务器 <b id="server">?</b> 服 · 玩家 <b id="uid">?</b></div>
  <div class="count">页面收到调用 <b id="count">0</b> 次</div>
  <a class="modern" id="modern" href="/game/modern">ES2017 检查页</a>
</header>
<main class="game">
  <section class="card controls">
    <h2>调用客户端（window.external，键 1–8）</h2>
    <div class="calls" id="calls"></div>
    <h2 style="margin-top:12px">声音（试试老板键 Alt+D）</h2>
    <button class="sound" id="sound" type="button">声音</button>
    <p class="hint">浏览器只在点击后才允许发声：第一次点击页面时开始。</p>
  </section>
  <div class="right">
    <section class="card logcard">
      <h2>调用记录（最新在上；绿色为客户端调用页面）</h2>
      <ul class="log" id="log"></ul>
    </section>
    <section class="card framecard">
      <h2>同源框架 /game/frame（框架也能调用 window.external）</h2>
      <iframe id="frame" src="/game/frame" title="game frame"></iframe>
    </section>
  </div>
</main>)html",
                R"js(
var received=0;
function log(text,kind){addLine(byId('log'),text,kind);}
function note(name,args,from){received++;setText(byId('count'),String(received));
  log((from?'['+from+'] ':'')+'\u2190 '+name+'('+describe(args)+')','in');
  report(name,describe(args));}
// Called by the client on right-button presses (2) and releases (3).
function clientCallJs(code,x,y,shift){note('clientCallJs',arguments);}
function isReady(){note('isReady',arguments);return true;}
// The frame reports its own calls here, so one log shows them all.
function noteFromFrame(name,args){note(name,args,'\u6846\u67b6');}

var calls=[
  ['JsCallClient("1")','\u5173\u95ed\u6e38\u620f\u7a97\u53e3',function(e){return e.JsCallClient('1');}],
  ['JsCallClient("2")','\u91cd\u542f\u5ba2\u6237\u7aef',function(e){return e.JsCallClient('2');}],
  ['JsCallClient(2)','\u6570\u5b57\u53c2\u6570\uff1a\u5ba2\u6237\u7aef\u5e94\u5ffd\u7565',function(e){return e.JsCallClient(2);}],
  ['JsCallClient("4", "'+location.protocol+'//'+location.host+'/support?a=1;b=2")','\u8bbe\u7f6e\u5ba2\u670d\u6309\u94ae\u5730\u5740',
    function(e){return e.JsCallClient('4',location.protocol+'//'+location.host+'/support?a=1;b=2');}],
  ['JsCallClient("6", "\u65b0\u6807\u9898")','\u4fee\u6539\u7a97\u53e3\u6807\u9898',function(e){return e.JsCallClient('6','\u65b0\u6807\u9898');}],
  ['getGsName("GM\u5c0f\u7f8e")','\u663e\u793a GM \u804a\u5929\u6309\u94ae',function(e){return e.getGsName('GM\u5c0f\u7f8e');}],
  ['getNewMsg()','GM \u6309\u94ae\u95ea\u70c1',function(e){return e.getNewMsg();}],
  ['Ri360Ziva()','\u91cd\u65b0\u5e03\u5c40',function(e){return e.Ri360Ziva();}]
];
function addCallButton(entry,key){var b=document.createElement('button');b.type='button';
  var c=document.createElement('code');setText(c,entry[0]);var s=document.createElement('small');
  setText(s,'['+key+'] '+entry[1]);
  b.appendChild(c);b.appendChild(s);b.onclick=function(){callClient(entry[0],entry[2],log);};byId('calls').appendChild(b);}
for(var i=0;i<calls.length;i++)addCallButton(calls[i],i+1);
// The keys 1 to 8 press the buttons above, for scripted runs that should not
// depend on where the buttons are drawn.
on(document,'keydown',function(e){
  if(e.ctrlKey||e.altKey||e.metaKey)return;
  var tag=e.target&&e.target.tagName;if(tag==='INPUT'||tag==='SELECT'||tag==='TEXTAREA')return;
  var i='12345678'.indexOf(e.key||String.fromCharCode(e.keyCode||0));if(i<0||i>=calls.length)return;
  e.preventDefault();callClient(calls[i][0],calls[i][2],log);},true);

// The check page keeps the server and the player.
byId('modern').href='/game/modern'+location.search;
setText(byId('server'),queryParam('skey')||'?');
setText(byId('uid'),queryParam('uid')||'?');

// A soft repeating tone, so that hiding the window can be heard.
var sound={wanted:true,context:null,timer:null,step:0};
function showSound(){setText(byId('sound'),!sound.wanted?'\u58f0\u97f3\uff1a\u5173\uff08\u70b9\u51fb\u6253\u5f00\uff09':
  sound.timer?'\u58f0\u97f3\uff1a\u5f00\uff08\u70b9\u51fb\u5173\u95ed\uff09':'\u58f0\u97f3\uff1a\u7b49\u5f85\u7b2c\u4e00\u6b21\u70b9\u51fb');}
function beep(){var c=sound.context,t=c.currentTime,o=c.createOscillator(),g=c.createGain();
  o.type='sine';o.frequency.value=[523.25,659.25,783.99,659.25][sound.step++%4];
  g.gain.setValueAtTime(0.0001,t);g.gain.exponentialRampToValueAtTime(0.05,t+0.04);g.gain.exponentialRampToValueAtTime(0.0001,t+0.7);
  o.connect(g);g.connect(c.destination);o.start(t);o.stop(t+0.75);}
function startSound(){var Ctx=window.AudioContext||window.webkitAudioContext;
  if(!Ctx){sound.wanted=false;log('\u6b64\u6d4f\u89c8\u5668\u4e0d\u652f\u6301 WebAudio','err');showSound();return;}
  try{if(!sound.context)sound.context=new Ctx();if(sound.context.resume)sound.context.resume();
    if(!sound.timer){beep();sound.timer=setInterval(beep,1200);}}catch(e){log('\u58f0\u97f3\u5931\u8d25\uff1a'+e.message,'err');}
  showSound();}
function stopSound(){if(sound.timer){clearInterval(sound.timer);sound.timer=null;}
  if(sound.context&&sound.context.suspend)sound.context.suspend();showSound();}
byId('sound').onclick=function(){sound.wanted=!sound.wanted;if(sound.wanted)startSound();else stopSound();};
on(document,'click',function(e){if(e.target!==byId('sound')&&sound.wanted&&!sound.timer)startSound();},true);
showSound();

window.onload=function(){document.title='ready';log('\u9875\u9762\u5c31\u7eea\uff1adocument.title = "ready"');
  report('loaded',location.pathname);};
)js");
}

// Lets the bridge be tried from a nested frame, in both directions. It defines the same two global
// functions as the game page, so a client that calls into this frame gets an answer here, and
// isReady returns true in either document.
std::string GameFrame() {
    // note counts and logs locally, then passes the call to the parent's noteFromFrame, which does
    // the reporting; reporting here as well would put each call in the server's log twice. Opened
    // on its own, the page is its own parent and skips that step, and the catch covers a parent
    // that cannot be accessed. The arguments object crosses windows without trouble because
    // describe uses only its length and indexes. The log keeps 50 lines, not 200, as the frame is
    // small.
    return Page("演示游戏 - 框架", R"css(
body{background:transparent;background-image:none;padding:6px;display:flex;gap:10px;height:100vh;overflow:hidden}
.side{width:200px}
.side button{display:block;width:100%;margin-bottom:6px;font-size:12px;padding:4px 8px}
.log{flex:1;overflow:auto}
)css",
                R"html(<div class="side">
  <h2>框架内 · 收到 <b id="count">0</b> 次</h2>
  <button type="button" id="newmsg">getNewMsg()</button>
  <button type="button" id="title">JsCallClient("6", "来自框架")</button>
</div>
<ul class="log" id="log"></ul>)html",
                R"js(
var received=0;
function log(text,kind){addLine(byId('log'),text,kind,50);}
function note(name,args){received++;setText(byId('count'),String(received));log('\u2190 '+name+'('+describe(args)+')','in');
  try{if(parent!==window&&parent.noteFromFrame)parent.noteFromFrame(name,args);}catch(e){}}
function clientCallJs(code,x,y,shift){note('clientCallJs',arguments);}
function isReady(){note('isReady',arguments);return true;}
byId('newmsg').onclick=function(){callClient('getNewMsg()',function(e){return e.getNewMsg();},log);};
byId('title').onclick=function(){callClient('JsCallClient("6", "\u6765\u81ea\u6846\u67b6")',
  function(e){return e.JsCallClient('6','\u6765\u81ea\u6846\u67b6');},log);};
)js");
}

// Shown in the GM chat window's 434 x 383 browser.
std::string GmChat(bool namesGmOnLoad) {
    std::string script = R"js(
function say(text,who){var p=document.createElement('p');p.className='msg '+who;setText(p,text);
  var chat=byId('chat');chat.appendChild(p);chat.scrollTop=chat.scrollHeight;}
function system(text,kind){say(stamp().slice(0,8)+' '+text,'sys');}
var replies=['\u60a8\u597d\uff0c\u6709\u4ec0\u4e48\u53ef\u4ee5\u5e2e\u60a8\uff1f','\u95ee\u9898\u5df2\u8bb0\u5f55\uff0c\u8bf7\u7a0d\u5019\u3002',
  '\u4eca\u665a 8 \u70b9\u6709\u9650\u65f6\u6d3b\u52a8\u54e6\uff01'];
var next=0;
byId('simulate').onclick=function(){say(replies[next++%replies.length],'gm');
  callClient('getNewMsg()',function(e){return e.getNewMsg();},system);};
byId('text').onkeydown=function(e){if((e.keyCode||e.which)!==13)return;var t=byId('text').value.replace(/^\s+|\s+$/g,'');
  if(t)say(t,'me');byId('text').value='';};
say('\u6b22\u8fce\u6765\u5230\u6f14\u793a\u6e38\u620f\uff0c\u6211\u662f GM\u5c0f\u7f8e\u3002','gm');
)js";
    // Tests turn this off to see the GM chat button hidden until the game page names the GM.
    if (namesGmOnLoad) {
        // Appended last, so the welcome line is already in the chat when the call's own log lines
        // follow it. It runs as soon as the script is reached, without waiting for the load event.
        // Without a bridge, callClient shows the failure as a system line and the page goes on
        // working.
        script += R"js(callClient('getGsName("GM\u5c0f\u7f8e")',function(e){return e.getGsName('GM\u5c0f\u7f8e');},system);
)js";
    }
    // Page copies the script into its result, so the pointer from c_str() is needed only during
    // this call and the local string may end with the function.
    return Page("GM 聊天", R"css(
body{display:flex;flex-direction:column;height:100vh;overflow:hidden}
.head{padding:8px 12px;border-bottom:1px solid #96682e;background:linear-gradient(#5a0d12,#34060a)}
.head b{color:#f0d69c}.head span{color:#b9f2c4;font-size:12px;margin-left:8px}
.chat{flex:1;overflow:auto;padding:8px 10px}
.msg{margin:0 0 8px;max-width:85%;padding:6px 10px;border-radius:10px;word-break:break-all}
.msg.gm{background:rgba(240,214,156,.14);border:1px solid rgba(150,104,46,.6)}
.msg.me{margin-left:auto;background:#d6aa5c;color:#3a070b}
.msg.sys{max-width:none;text-align:center;color:#c9ab78;font-size:12px;padding:0;background:none}
.foot{display:flex;gap:6px;padding:8px;border-top:1px solid #96682e}
.foot button{white-space:nowrap}
)css",
                R"html(<div class="head"><b>GM小美</b><span>● 在线</span></div>
<div class="chat" id="chat"></div>
<div class="foot">
  <input id="text" maxlength="200" autofocus placeholder="输入消息，回车发送">
  <button type="button" id="simulate">模拟新消息</button>
</div>)html",
                script.c_str());
}

// A page of today's script in the game window: an engine with ES2017 (WebView2,
// WebKitGTK) shows "ES2017: yes"; the IE control keeps the fallback's verdict.
std::string Modern() {
    // The verdict passes through up to three stages. The markup says "no script ran", the first
    // script replaces that with the negative verdict, and the modern script overwrites it when its
    // checks finish. modernScriptRan is that script's first statement: a syntax the engine cannot
    // parse keeps the whole element from running, the flag stays unset, and the load handler
    // reports "ES2017: no". A check that throws or returns something other than true counts as
    // failed, and its name is listed after "partly (missing". Names are padded to 28 characters,
    // which lines up only because the list keeps white space.
    return Page("ES2017 检查 - 演示游戏", R"css(
.verdict{font-size:22px;font-weight:600;margin:4px 0 10px;padding:8px 12px;border-radius:8px;border:1px solid #96682e}
.verdict.yes{color:#b9f2c4;background:rgba(40,120,60,.25)}
.verdict.no{color:#ff9d90;background:rgba(160,30,20,.25)}
.ua{font:12px/1.45 "DejaVu Sans Mono",Consolas,monospace;word-break:break-all;margin:0 0 12px}
#checks li{white-space:pre}
)css",
                R"html(<div class="page"><div class="card">
  <h1>ES2017 检查</h1>
  <p class="verdict no" id="verdict">no script ran</p>
  <h2>引擎（navigator.userAgent）</h2>
  <p class="ua" id="ua">?</p>
  <h2>今天的脚本：class、async/await、箭头函数、模板字符串、Object.entries、padStart</h2>
  <ul class="log" id="checks"></ul>
  <h2 style="margin-top:12px">调用客户端：窗口标题</h2>
  <ul class="log" id="log"></ul>
  <p class="hint"><a id="back" href="/game/enter">回到游戏页</a></p>
</div></div>)html",
                R"js(
// Plain ES3: what every engine shows until the modern script below has run.
function log(text,kind){addLine(byId('log'),text,kind);}
function setVerdict(text,yes){var v=byId('verdict');setText(v,text);v.className='verdict '+(yes?'yes':'no');}
setVerdict('this page needs ES2017; this engine has none',false);
setText(byId('ua'),navigator.userAgent);
byId('back').href='/game/enter'+location.search;
// The modern script marks that it ran; where it could not even be parsed, the
// title and the server's log say so once the page is loaded.
on(window,'load',function(){if(window.modernScriptRan)return;report('verdict','ES2017: no');
  callClient('JsCallClient("6", "ES2017: no")',function(e){return e.JsCallClient('6','ES2017: no');},log);});
)js",
                R"js(
'use strict';
window.modernScriptRan = true;

class EngineCheck {
  constructor() { this.results = {}; }
  check(name, test) {
    try { this.results[name] = test() === true; } catch (e) { this.results[name] = false; }
  }
  async run() {
    const waited = await new Promise(resolve => setTimeout(() => resolve('awaited'), 0));
    this.results['class + async/await'] = waited === 'awaited';
    this.check('arrow functions', () => [1, 2, 3].map(n => n * 2).join() === '2,4,6');
    this.check('template literals', () => `${1 + 1}-${'b'}` === '2-b');
    this.check('Object.entries', () => Object.entries({ a: 1, b: 2 }).map(([k, v]) => k + v).join() === 'a1,b2');
    this.check('String.prototype.padStart', () => '7'.padStart(3, '0') === '007');
    return Object.entries(this.results);
  }
}

const show = (rows) => {
  const failed = rows.filter(([, ok]) => !ok).map(([name]) => name);
  for (const [name, ok] of rows) {
    const li = document.createElement('li');
    li.className = ok ? 'in' : 'err';
    setText(li, `${name.padEnd(28, ' ')} ${ok ? 'yes' : 'no'}`);
    byId('checks').appendChild(li);
  }
  const verdict = failed.length ? `ES2017: partly (missing ${failed.join(', ')})` : 'ES2017: yes';
  setVerdict(verdict, !failed.length);
  report('verdict', verdict);
  callClient(`JsCallClient("6", "${verdict}")`, e => e.JsCallClient('6', verdict), log);
};

new EngineCheck().run().then(show, error => setVerdict(`ES2017: failed (${error})`, false));
)js");
}

// A static page: the empty script still brings the shared helpers along, but nothing on the page
// uses them.
std::string News() {
    return Page("新闻公告 - 演示平台", "", R"html(<div class="page"><div class="card">
  <h1>新闻公告</h1>
  <ul>
    <li>3服 星河 今日 10:00 开启，欢迎体验。</li>
    <li>客户端 1.0 发布：老板键、全屏、GM 聊天一应俱全。</li>
    <li>这是本地演示平台的示例页面。</li>
  </ul>
</div></div>)html",
                "");
}

// Echoes the parameters it was opened with, so that one can see what arrived in the address.
std::string Register() {
    // Parameters are joined in their original order, so a=1&b=2 reads "a = 1", a full-width
    // semicolon, then "b = 2". Without a query the placeholder in the markup stays. setText
    // inserts the values as text, so markup inside a parameter is displayed, not interpreted.
    return Page("注册账号 - 演示平台", "", R"html(<div class="page"><div class="card">
  <h1>注册账号</h1>
  <p>演示平台无需注册：在登录页输入任意用户名即可进入游戏。</p>
  <p class="hint">打开参数：<span id="params">无</span></p>
</div></div>)html",
                R"js(
var all=queryParams(),parts=[];for(var i=0;i<all.length;i++)parts.push(all[i][0]+' = '+all[i][1]);
if(parts.length)setText(byId('params'),parts.join('\uff1b'));
)js");
}

// The target of the support address that the game page's fourth button hands to the client. It
// makes the replacement of ";" visible: a=1;b=2 arriving as a=1&b=2 gives two rows, while the
// unchanged form gives the single row "a = 1;b=2", since only "&" separates pairs.
std::string Support() {
    // The loop runs backwards and inserts each row before the first child, which leaves the rows
    // in the order of the address: b goes in first, then a above it. For the first row the list
    // has no child, and inserting before null appends. An empty query gets one row saying so, to
    // tell it apart from a script that did not run.
    return Page("客服反馈 - 演示平台", "", R"html(<div class="page"><div class="card">
  <h1>客服反馈</h1>
  <p>页面收到的参数（客户端把地址里的“;”换成“&amp;”）：</p>
  <ul class="log" id="params"></ul>
</div></div>)html",
                R"js(
var all=queryParams();
for(var i=all.length-1;i>=0;i--){var li=document.createElement('li');setText(li,all[i][0]+' = '+all[i][1]);
  byId('params').insertBefore(li,byId('params').firstChild);}
if(!all.length){var li=document.createElement('li');setText(li,'\uff08\u65e0\uff09');byId('params').appendChild(li);}
)js");
}

// Returns only the page's text; the HTTP status is not part of it and is up to the caller. The
// link back to the login page gives the user a way on from a mistyped address.
std::string NotFound() {
    return Page("404 - 演示平台", "", R"html(<div class="page"><div class="card">
  <h1>404</h1><p>演示平台上没有这个页面。<a href="/login">回到登录页</a></p>
</div></div>)html",
                "");
}

}  // namespace DemoPages
