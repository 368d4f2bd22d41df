// The page API of tessivane as tessivane-host presents it.
//
// Results: a synchronous answer is {success, message, data?}; a call whose arguments are
// refused throws an Error with the reason ("empty param", "empty json obj", ...); a call
// that answers nothing returns undefined. Asynchronous answers call the page's callback
// as callback(success, message, data), once or, for streamed answers, several times.
// Turns: an answer's callback runs after the page's running script, never inside it. In a
// web view, as in the real host, host work and answers may run between two of the page's
// calls (an answer finds the stored callback current then); on Qt's engine only once the
// script is done, unless tessivane-host runs with --interleave (host.interleaves tells
// which).
// Which key ends a stream: data.msg_finished true (or data.error_code set) for the answers
// of IPC requests (CopilotIpcClient, its families, chat sessions); is_end true for the
// replies to a copilot's question (receiveQuestion, QuestionReply).
//
// Module objects print as their class ("[object Copilot]") and list their members to
// Object.keys, `in` and for-in; unknown members are undefined.

declare namespace tessivane {
    type Json = string | number | boolean | null | Json[] | { [key: string]: Json };
    type JsonObject = { [key: string]: any };

    interface Result<D = JsonObject> {
        success: boolean;
        message: string;
        data?: D;
    }
    interface TaskResult extends Result<{ task_id: string }> {}

    /** What an answer of the copilot service carries. */
    interface Answer {
        /** The request's task id, as its call answered it in data.task_id. */
        task_id?: string;
        /** As the service sent it: a text or a number. Set (non-empty): the request failed, no more answers come. */
        error_code?: string | number;
        error_message?: string;
        /** True on the last answer of a request: the stream has ended. */
        msg_finished?: boolean;
        /** The answer's content: a JSON object or array arrives parsed, any other text as the text itself. */
        data?: any;
        [key: string]: any;
    }
    type Callback<D = Answer> = (success: boolean, message: string, data: D) => void;

    /** The generic call: the IPC method is "action" ("callMethod" is accepted and never read). */
    interface GenericCallArg<D> {
        action: string;
        callMethod?: string;
        data: D;
        source?: string;
        ext?: JsonObject;
    }
    /** A request whose "data" travels as text (must be non-empty). */
    interface TextRequestArg { data: string; source?: string; ext?: JsonObject; }
    /** A request whose "data" must be an object. */
    interface ObjectRequestArg { data: JsonObject; source?: string; ext?: JsonObject; }
    /** A request sent with its callback; the answer streams into it. */
    type Send<A> = (arg: A, callback?: Callback) => TaskResult;

    interface CopilotIpcClient {
        /** The one Request family object. */
        readonly Request: CopilotIpcClientRequest;
        /** A new session object without a key on every read: it can only create. */
        readonly Session: CopilotIpcClientSession;
        /** Sends the IPC method the page names in "action" (channel session); its answers end with msg_finished true or an error_code. */
        ipcAsyncCall: Send<GenericCallArg<string>>;
        /** Sends the IPC method the page names in "action" (channel session); its answers end with msg_finished true or an error_code. */
        copilotIpcAsyncCall: Send<GenericCallArg<string>>;
        /** Sends "get_guide_content" (channel session); its answers end with msg_finished true or an error_code. */
        getGuideContent: Send<TextRequestArg>;
        /** Sends "get_prompt_tpl_list" (channel session); its answers end with msg_finished true or an error_code. */
        getPromptTplList: Send<TextRequestArg>;
        /** Sends "get_guess_tpl_list" (channel session); its answers end with msg_finished true or an error_code. */
        getGuessTplList: Send<TextRequestArg>;
        /** Sends "get_chat_session" (channel session); its answers end with msg_finished true or an error_code. */
        getChatSession: Send<TextRequestArg>;
        /** Sends "send_completion_msg" (channel session); its answers end with msg_finished true or an error_code. */
        sendCompletionMsg: Send<TextRequestArg>;
        /** Sends "chat_msg_comment" (channel session); its answers end with msg_finished true or an error_code. */
        chatMsgComment: Send<TextRequestArg>;
        /** Sends "commit_task" (channel session); its answers end with msg_finished true or an error_code. */
        commitTask: Send<TextRequestArg>;
    }

    interface CopilotIpcClientRequest {
        /** The one InstructionCenter family object. */
        readonly InstructionCenter: CopilotIpcClientInstructionCenter;
        /** Sends the IPC method the page names in "action" (channel session); its answers end with msg_finished true or an error_code. */
        ipcAsyncCall: Send<GenericCallArg<JsonObject>>;
        /** Sends the IPC method the page names in "action" (channel session); its answers end with msg_finished true or an error_code. */
        copilotIpcAsyncCall: Send<GenericCallArg<JsonObject>>;
        /** Sends "get_guide_content" (channel request); its answers end with msg_finished true or an error_code. */
        getGuideContent: Send<ObjectRequestArg>;
        /** Sends "get_guess_tpl_list" (channel request); its answers end with msg_finished true or an error_code. */
        getGuessTplList: Send<ObjectRequestArg>;
        /** Sends "get_prompt_tpl_list" (channel request); its answers end with msg_finished true or an error_code. */
        getPromptTplList: Send<ObjectRequestArg>;
        /** Sends "get_preset_q_list" (channel request); its answers end with msg_finished true or an error_code. */
        getPresetList: Send<ObjectRequestArg>;
        /** Sends "get_user_sess_list" (channel request); its answers end with msg_finished true or an error_code. */
        getUserSessList: Send<ObjectRequestArg>;
        /** Sends "get_sess_msg_history" (channel request); its answers end with msg_finished true or an error_code. */
        getSessMsgHistory: Send<ObjectRequestArg>;
        /** Sends "chat_file_pdf2xml" (channel request); its answers end with msg_finished true or an error_code. */
        chatFilePdf2Xml: Send<ObjectRequestArg>;
        /** Synchronous: the whole argument is the scene's sign; data is that scene's configuration. */
        getCopilotSceneConfig(sceneSign: { copilotSceneSign?: any; [key: string]: any }): Result<JsonObject>;
        /** Synchronous; arguments are ignored. */
        getCopilotCommonConfig(): Result<JsonObject>;
    }

    /**
     * A session of the IPC client. The object read from CopilotIpcClient.Session has no key:
     * every method but create throws "chatSessionKey is emtpy". create returns a session with
     * a fresh key and its own channel to the service.
     */
    interface CopilotIpcClientSession {
        create(): CopilotIpcClientSession;
        /** Sets no result (undefined); afterwards the methods answer "sessionProxy is null", and no callback of the session's requests is called again (also for answers already queued to the page). */
        destroy(): undefined;
        /** Sends the IPC method the page names in "action" (channel session); its answers end with msg_finished true or an error_code. */
        ipcAsyncCall: Send<GenericCallArg<JsonObject>>;
        /** Sends the IPC method the page names in "action" (channel session); its answers end with msg_finished true or an error_code. */
        copilotIpcAsyncCall: Send<GenericCallArg<JsonObject>>;
        getChatSessionId(): Result<{ chat_sess_id: string }>;
        /** Sends "get_chat_session" (channel session); its answers end with msg_finished true or an error_code. */
        getChatSession: Send<ObjectRequestArg>;
        /** Sends "close_session" (channel session); its answers end with msg_finished true or an error_code. "data" may be missing here. */
        closeSession: Send<{ data?: JsonObject; source?: string; ext?: JsonObject }>;
        /** Sends "send_completion_msg" (channel session); its answers end with msg_finished true or an error_code. */
        sendCompletionMsg: Send<ObjectRequestArg>;
        /** Sends "chat_msg_comment" (channel session); its answers end with msg_finished true or an error_code. */
        chatMsgComment: Send<ObjectRequestArg>;
        /** Sends "paper_formatting" (channel session); its answers end with msg_finished true or an error_code. */
        paperFormatting: Send<ObjectRequestArg>;
        /** Sends "send_completion_vy_msg" (channel session); its answers end with msg_finished true or an error_code. */
        sendCompletionVyMsg: Send<ObjectRequestArg>;
        /** Sends "chat_file_create_msg" (channel session); its answers end with msg_finished true or an error_code. */
        chatFileCreateMsg: Send<ObjectRequestArg>;
        /** Sends "chat_file_chatpdf_msg" (channel session); its answers end with msg_finished true or an error_code. */
        chatFileChatPdfMsg: Send<ObjectRequestArg>;
        /** Sends "chat_file_chatdoc_msg" (channel session); its answers end with msg_finished true or an error_code. */
        chatFileChatDocMsg: Send<ObjectRequestArg>;
        /** Sends "chat_file_chatimage_msg" (channel session); its answers end with msg_finished true or an error_code. */
        chatFileChatImageMsg: Send<ObjectRequestArg>;
        /** Sends "create_msg_history" (channel session); its answers end with msg_finished true or an error_code. */
        createMsgHistory: Send<ObjectRequestArg>;
        /** Sends "delete_msg_history" (channel session); its answers end with msg_finished true or an error_code. */
        deleteMsgHistory: Send<ObjectRequestArg>;
        /** Sends "chat_file_chatarticle_msg" (channel session); its answers end with msg_finished true or an error_code. */
        chatFileChatArticleMsg: Send<ObjectRequestArg>;
        /** Sends "chat_vy_create_msg" (channel session); its answers end with msg_finished true or an error_code. */
        chatVyCreateMsg: Send<ObjectRequestArg>;
        /** Sends "chat_vy_insight_msg" (channel session); its answers end with msg_finished true or an error_code. */
        chatVyInsightMsg: Send<ObjectRequestArg>;
    }

    interface CopilotIpcClientInstructionCenter {
        /** Sends "instructionCreate" (channel instruction_center); its answers end with msg_finished true or an error_code. */
        instructionCreate: Send<ObjectRequestArg>;
        /** Sends "instructionEdit" (channel instruction_center); its answers end with msg_finished true or an error_code. */
        instructionEdit: Send<ObjectRequestArg>;
        /** Sends "instructionDelete" (channel instruction_center); its answers end with msg_finished true or an error_code. */
        instructionDelete: Send<ObjectRequestArg>;
        /** Sends "instructionDetails" (channel instruction_center); its answers end with msg_finished true or an error_code. */
        instructionDetails: Send<ObjectRequestArg>;
        /** Sends "instructionManagerUpdate" (channel instruction_center); its answers end with msg_finished true or an error_code. */
        instructionManagerUpdate: Send<ObjectRequestArg>;
        /** Sends "instructionManagerList" (channel instruction_center); its answers end with msg_finished true or an error_code. */
        instructionManagerList: Send<ObjectRequestArg>;
        /** Sends "instructionOperation" (channel instruction_center); its answers end with msg_finished true or an error_code. */
        instructionOperation: Send<ObjectRequestArg>;
        /** Sends "instructionList" (channel instruction_center); its answers end with msg_finished true or an error_code. */
        instructionList: Send<ObjectRequestArg>;
        /** Sends "instructionComposition" (channel instruction_center); its answers end with msg_finished true or an error_code. */
        instructionComposition: Send<ObjectRequestArg>;
        /** Sends "instructionCategory" (channel instruction_center); its answers end with msg_finished true or an error_code. */
        instructionCategory: Send<ObjectRequestArg>;
        /** Sends "instructionApply" (channel instruction_center); its answers end with msg_finished true or an error_code. */
        instructionApply: Send<ObjectRequestArg>;
    }

    /** What the established listener receives. */
    interface ChatSessionEstablished {
        task_id: string;
        chat_sess_id: string;
        error_code: string;
        error_message: string;
    }

    interface ChatSession {
        /** One listener per event and session: a second add replaces the first. */
        addChatSessionEstablistedListener(listener: Callback<ChatSessionEstablished>): Result;
        removeChatSessionEstablistedListener(): Result;
        /** The listener receives the close answer's entries ("data" parsed as in Answer). */
        addChatSessionClosedListener(listener: Callback<Answer>): Result;
        removeChatSessionClosedListener(): Result;
        /** "" until the session is established. */
        getChatSessionId(): Result<{ chat_sess_id: string }>;
        /** Sends "get_chat_session" (channel session); its one outcome reaches the established listener. */
        establishChatSession(arg: { platform_info: JsonObject }): Result<undefined>;
        /** Sends "close_session" (channel session); its one outcome reaches the closed listener. Without an
         *  established (or pending) session it fails at once and sends nothing. */
        closeChatSession(): Result<undefined>;
        /** Sends "chat_msg_comment" (channel session); its answers end with msg_finished true or an error_code. "data" is the JSON text of the message. */
        chatMsgComment: Send<{ data: string; source?: string }>;
        /** Sends "commit_task" (channel session); its answers end with msg_finished true or an error_code. */
        commitTask: Send<{ data: string; source?: string }>;
        /** Sends "chat_vy_create_msg" (channel session); its answers end with msg_finished true or an error_code. */
        chatVyCreateMsg: Send<{ data: string; source?: string }>;
        /** Sends "chat_vy_insight_msg" (channel session); its answers end with msg_finished true or an error_code. */
        chatVyInsightMsg: Send<{ data: string; source?: string }>;
    }

    interface CopilotParams {
        /** The page's web view (host.viewId); binds the copilot to the view and its document. */
        view_id?: string;
        [key: string]: any;
    }

    /**
     * One reply to a copilot's question (receiveQuestion, registerReplyQuestionCb): the
     * reply streams in parts, in msg_seq order, until one has is_end true.
     */
    interface QuestionReply {
        /** The bubble the question was asked for. */
        bubble_id: string;
        /** This part of the reply's text. */
        content: string;
        /** 0 for the first part, counting up. */
        msg_seq: number;
        /** True on the last part: the reply has ended. */
        is_end: boolean;
        [key: string]: any;
    }

    /**
     * What the copilot manager's notifications carry: the event's own entries plus, by kind,
     * - an event (registerEventNotify): event_name, the manager event's name;
     * - a bubble answer (triggerBubble): bubble_id, trigger_id, trigger_type and result ("ok");
     * - a quote change (registerQuoteNotify): the entries of the quote the host sent.
     */
    interface Notification {
        /** The manager event's name (registerEventNotify). */
        event_name?: string;
        /** The bubble an answer or reply belongs to. */
        bubble_id?: string;
        /** The trigger a bubble answer answers (triggerBubble). */
        trigger_id?: string;
        /** The trigger's type, as triggerBubble sent it. */
        trigger_type?: string;
        /** The manager's outcome of a trigger: "ok". */
        result?: string;
        [key: string]: any;
    }
    /** A scene change: the platform fields are always present. */
    interface SceneInfo { product: string; client_type: string; component: string; [key: string]: any; }
    /** The history methods: "data" is JSON text and must not be empty. */
    interface HistoryArg { data: string; source?: string; }

    /**
     * A copilot instance, made by createCopilot. From destroy on every method of the
     * instance and of its chat session throws "empty inner" and nothing more is sent for
     * them; no callback or listener of theirs is called again, not even for answers already
     * on their way (in a web view, as in the real host, host work and answers may run between
     * two of the page's calls: see the turns at the top of this file; a reply already queued
     * to the page when it calls destroy is dropped there). An argument that must be an
     * object and is not throws "empty json obj".
     */
    interface Copilot {
        /** The instance's one chat session; a second call answers {success: false, message} instead. */
        getChatSession(arg?: JsonObject): ChatSession;
        destroy(): Result<undefined> | undefined;
        /** Every manager event but the ones the instance answers itself, with "event_name" set. */
        registerEventNotify(callback: Callback<Notification>): Result<undefined>;
        /** Where replies to questions go; receiveQuestion's callback replaces it. */
        registerReplyQuestionCb(callback: Callback<QuestionReply>): Result<undefined>;
        /** The reply streams into the callback (which replaces the registered reply callback) until is_end is true. */
        receiveQuestion(arg: { bubble_id: string; [key: string]: any }, callback?: Callback<QuestionReply>): Result<undefined>;
        stopQuestion(arg: { bubble_id: string; msg_seq?: string | number; event_type?: string }): Result<undefined>;
        /** Answers go to the callback kept under "<bubble_id>_<trigger_id>". */
        triggerBubble(arg: { trigger_type: string; data: { bubble_id?: string; trigger_id?: string; [key: string]: any } },
                      callback?: Callback<Notification>): Result<undefined>;
        notifyEvent(arg: { event_type: string; data?: JsonObject }): Result<undefined>;
        dispatchBubbleId(arg: { create_bubble_key: string; bubble_id: string }): Result<undefined>;
        /** data.data: one {icon_id, icon_data} per icon, in ascending order of the ids. */
        getIcon(arg: { icon_ids?: string[]; theme?: string }): Result<{ data: { icon_id: string; icon_data: string }[] }>;
        /** Empty without a copilot manager; otherwise with product, client_type and component. */
        getSceneSign(): Result<JsonObject>;
        /** Sends "get_user_sess_list" (channel request); its answers end with msg_finished true or an error_code. The session list of the service; the answer's entries ("data" parsed) reach the callback. */
        getUserSessList(arg: HistoryArg, callback?: Callback<Answer>): Result<undefined>;
        /** Asks the copilot manager, not the service; its answer reaches the callback unchanged. */
        getSessMsgHistory(arg: HistoryArg & JsonObject, callback?: Callback<JsonObject>): Result<undefined>;
        /** Sends "createMsgHistory" (channel msg_history); its answers end with msg_finished true or an error_code. */
        reportSessMsgHistory(arg: HistoryArg, callback?: Callback<Answer>): Result<undefined>;
        registerSceneNotify(callback: Callback<SceneInfo>): Result<undefined>;
        triggerQuote(arg: { quote_id: string }): Result<undefined>;
        clearQuote(arg: { quote_id: string }): Result<undefined>;
        getAction(arg: { action_type: string }): Result<JsonObject>;
        registerQuoteNotify(callback: Callback<Notification>): Result<undefined>;
        checkFunctionSupport(arg: JsonObject): Result<JsonObject>;
        /** "<chat session id>_<32 hexadecimal digits>". */
        createBubbleId(): Result<{ bubble_id: string }>;
    }

    /** Answers of the entry plug-in, passed to the callback as one object. */
    interface ProtocolAnswer { result: boolean; isAccepted: boolean; }
    interface CertificationAnswer { result: boolean; isCertification: boolean; }
    interface WidgetAnswer { isCertificationFinish: boolean; }

    /**
     * data says whether the question reached the plug-in; undefined while the plug-in is not
     * there (or the argument is no object).
     */
    interface Protocol {
        showProtocolWidget(arg: { source?: string }, callback?: (answer: WidgetAnswer) => void): Result<boolean> | undefined;
        isAcceptedProtocol(arg: { protocolName?: string }, callback?: (answer: ProtocolAnswer) => void): Result<boolean> | undefined;
        isUserCertification(callback?: (answer: CertificationAnswer) => void): Result<boolean> | undefined;
    }

    /** The energy configuration a page gets from getQelminConfig. */
    interface QelminConfig {
        stateInfo: { nervous?: number; shortage?: number; [key: string]: any };
        clickInfo: JsonObject;
        hoverInfo: JsonObject;
        consumeTip: JsonObject;
        topLimit: { threshold_value?: number; value_text?: string; [key: string]: any };
        midLimit: { threshold_value?: number; value_text?: string; [key: string]: any };
        lowLimit: { threshold_value?: number; value_text?: string; [key: string]: any };
        limitBtn: JsonObject;
        highValue: number;
        midValue: number;
        lowValue: number;
        /** Show position name → switch (non-zero: the energy widget shows there). */
        showPosition: { [position: string]: number };
    }

    /** Usage data for the page to report. */
    interface CollectInfo {
        comp: string;
        ai_type: string;
        page_name: string;
        open_position: string;
        page_type: string;
        energy_value: string;
        energy_value_count: string;
        energy_value_percent: string;
        framework: string;
        /** The key ends with a blank. */
        "plugin_version ": string;
        energy_action?: string;
        button_name?: string;
        next_page?: string;
        jump_url?: string;
        [key: string]: any;
    }

    /** The energy state: only showWidget when the widget is not shown. */
    interface EnergyState {
        showWidget: boolean;
        energyStatus?: number;
        consumeEnergy?: number;
        totalEnergy?: number;
        energyRatio?: string;
        btnText?: string;
        showBtn?: boolean;
        show_tip?: boolean;
        tips_text?: string;
        collectInfo?: CollectInfo;
    }

    interface EventMethods {
        addEventListener(eventName: string, listener: (...args: any[]) => void): void;
        removeEventListener(eventName: string, listener?: (...args: any[]) => void): void;
        /** isInsidePlugin true (or omitted): the caller's page only; false: every page. */
        dispatchEvent(eventName: string, isInsidePlugin?: boolean, ...args: any[]): void;
        getAllEventInfo(): { name: string; listeners: number }[];
    }

    /**
     * Errors throw: "invalid param" (fewer than two arguments), "invalid handle", "empty type".
     * Event "notityShowConsumeTip": (true, "", EnergyState) when the account's privileges change.
     */
    interface AiEnergy extends EventMethods {
        addEventListener(eventName: "notityShowConsumeTip", listener: Callback<EnergyState>): void;
        addEventListener(eventName: string, listener: (...args: any[]) => void): void;
        /**
         * Fetches the energy configuration for the page's show position (e.g. "task_pane") and
         * remembers the position for updatePrivilegeInfo. The answer: (true, "", QelminConfig),
         * or (false, "network error", {}).
         */
        getQelminConfig(RequestArg: { show_position: string }, CallBack: Callback<QelminConfig>): undefined;
        /**
         * The energy state of the signed-in account. Call getQelminConfig({show_position}) first:
         * until it has answered for a position whose switch is on, the state is {showWidget: false}.
         * The callback is stored: an answer goes to the one stored when it arrives. Two calls in a
         * row on Qt's engine give the second callback both answers; in a web view (host work runs
         * between the page's calls) each callback gets its own.
         */
        updatePrivilegeInfo(RequestArg: JsonObject, CallBack: Callback<EnergyState>): undefined;
        /** Answers (true, "", {collectInfo}) or (false, "qelmin config is empty", {}). */
        openCustomConfigDialog(RequestArg: { DlgType: "payDlg" | "privilegeDlg" | "consumeDlg" | string },
                               CallBack: Callback<{ collectInfo: CollectInfo } | {}>): undefined;
    }

    /** What a stand-in recorded of a copilot manager call. */
    interface ManagerCall { operation: string; copilotId: string; arguments: any[]; [key: string]: any; }
    /** What the copilot service stand-in received. */
    interface ServiceRequest {
        taskId: string;
        channel: "session" | "request" | "msg_history" | "instruction_center";
        member: string;
        method: string;
        params: { data?: any; source?: string; ext?: JsonObject; [key: string]: any };
        hasReceiver: boolean;
        slot: string;
    }

    /**
     * The page's host (tessivane-host): its view and the simulation controls of the stand-ins
     * (each also reachable as host.control("<service>.<control>", ...)). A service that the
     * scenario leaves out has no controls.
     */
    interface Host {
        readonly viewId: string;
        readonly docId: string;
        /** True in a web view and with --interleave: host work and answers may run between two of the page's calls. */
        readonly interleaves: boolean;
        exit(code?: number): void;
        closeView(): void;
        control(name: string, ...args: any[]): any;
        controls(): string[];
        /**
         * In a web view (tessivane-host --web) only: what the page's window shows, once the
         * page has drawn (colors counts distinct colours, 1 for a blank window); writes the
         * --screenshot file when one was named.
         */
        screenshot?(): Promise<{ width: number; height: number; colors: number; file: string }>;
        readonly copilotManager?: {
            calls(operation?: string): ManagerCall[];
            clearCalls(): void;
            liveCopilots(): string[];
            sendEvent(copilotId: string, eventName: string, params?: JsonObject): { sent: boolean; answer: any };
            changeScene(copilotId: string, scene: JsonObject): boolean;
            changeQuote(copilotId: string, quote: JsonObject): boolean;
            answerQuestion(copilotId: string, reply: JsonObject): boolean;
            answerBubble(copilotId: string, answer: JsonObject): boolean;
            answerSessMsgHistory(copilotId: string, answer: JsonObject): boolean;
            /** The manager's sigEventDispatch: reaches the root object's listeners. */
            dispatchEvent(eventName: string, data?: any): void;
            setAutoAnswer(on: boolean): void;
            setQuestionReplyCount(count: number): void;
            /** Replaces the "reply part N" texts: one part each, delay in ms after the part before. */
            setQuestionReplies(parts: { content: string; delay?: number }[]): void;
            switchOff(): void;
            install(): void;
        };
        readonly copilotService: {
            load(scenario: JsonObject): void;
            reset(): void;
            requests(method?: string): ServiceRequest[];
            clearRequests(): void;
            liveChannels(): number;
            /** What each page method sends (ipcMethod null: the generic calls send the page's action). */
            ipcMethods(): { family: string; method: string; ipcMethod: string | null;
                            channel: "session" | "request" | "msg_history" | "instruction_center" }[];
        };
        readonly account: {
            load(scenario: JsonObject): void;
            setSignedIn(on: boolean): void;
            /** The account's privileges changed: the energy assistant's notification. */
            notifyPrivilegeChanged(): void;
            upgradeRequests(): JsonObject[];
        };
        readonly qelmin: {
            load(scenario: JsonObject): void;
            requests(): { configId: string; position: string; forceRefresh: boolean; extra: JsonObject }[];
            clickedInfos(): JsonObject[];
        };
        readonly plugin?: {
            setScenario(scenario: JsonObject): void;
            questions(): any;
        };
        readonly dcInfo: { events(name?: string): { name: string; params: JsonObject }[] };
        readonly views: { list(): string[]; property(viewId: string, name: string): any; platform(): string };
        /** With --trace only: the trace's lines so far. */
        readonly trace?: { lines(): string[] };
    }
}

declare function createCopilot(params?: tessivane.CopilotParams): tessivane.Copilot;
declare const CopilotIpcClient: tessivane.CopilotIpcClient;
declare const AiEnergy: tessivane.AiEnergy;
declare const Protocol: tessivane.Protocol;
/** Events of the root object: the copilot manager's events (data as the one argument). */
declare function addEventListener(eventName: string, listener: (...args: any[]) => void): void;
declare function removeEventListener(eventName: string, listener?: (...args: any[]) => void): void;
declare function dispatchEvent(eventName: string, isInsidePlugin?: boolean, ...args: any[]): void;
declare function getAllEventInfo(): { name: string; listeners: number }[];

declare const host: tessivane.Host;
